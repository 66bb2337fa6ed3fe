<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AboutBox</name>
    <message>
        <source>Version %1</source>
        <translation>版本 %1</translation>
    </message>
</context>
<context>
    <name>PresetListReader</name>
    <message>
        <source>Cannot read file %1:
%2.</source>
        <translation>无法读取文件 %1：
%2</translation>
    </message>
    <message>
        <source>Parse error in file %1 at line %2, column %3:
%4</source>
        <translation>解析文件 %1 出错，第 %2 行，第 %3 列：
%4</translation>
    </message>
    <message>
        <source>The file is not an &apos;preset_list&apos; file.</source>
        <translation>该文件不是“preset_list”文件。</translation>
    </message>
    <message>
        <source>The file is not an &apos;preset_list&apos; version 1.0 file.</source>
        <translation>该文件不是 1.0 版的“preset_list”文件。</translation>
    </message>
    <message>
        <source>Unsupported mode &apos;%1&apos;.</source>
        <translation>不支持的模式“%1”。</translation>
    </message>
</context>
<context>
    <name>VyroVideo</name>
    <message>
        <source>Preset</source>
        <translation>预设</translation>
    </message>
    <message>
        <source>Base</source>
        <translation>基础</translation>
    </message>
    <message>
        <source>Use Inverting</source>
        <translation>启用反相</translation>
    </message>
    <message>
        <source>Sharp Sigma</source>
        <translation>锐化 Sigma</translation>
    </message>
    <message>
        <source>Sharp Amount</source>
        <translation>锐化数量</translation>
    </message>
    <message>
        <source>Sharp Saturation</source>
        <translation>锐化饱和度</translation>
    </message>
    <message>
        <source>Dark Level</source>
        <translation>暗部级别</translation>
    </message>
    <message>
        <source>Fractal Radius</source>
        <translation>分形半径</translation>
    </message>
    <message>
        <source>Fine Detail</source>
        <translation>精细细节</translation>
    </message>
    <message>
        <source>Additional</source>
        <translation>附加</translation>
    </message>
    <message>
        <source>Use Inverting</source>
        <comment>Additional</comment>
        <translation>启用反相</translation>
    </message>
    <message>
        <source>Sharp Sigma</source>
        <comment>Additional</comment>
        <translation>锐化 Sigma</translation>
    </message>
    <message>
        <source>Sharp Amount</source>
        <comment>Additional</comment>
        <translation>锐化数量</translation>
    </message>
    <message>
        <source>Dark Level</source>
        <comment>Additional</comment>
        <translation>暗部级别</translation>
    </message>
    <message>
        <source>Fractal Radius</source>
        <comment>Additional</comment>
        <translation>分形半径</translation>
    </message>
    <message>
        <source>Fine Detail</source>
        <comment>Additional</comment>
        <translation>精细细节</translation>
    </message>
    <message>
        <source>Correction</source>
        <comment>tab name</comment>
        <translation>校正</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>亮度</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>对比度</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>饱和度</translation>
    </message>
    <message>
        <source>Colorization</source>
        <translation>着色</translation>
    </message>
    <message>
        <source>Colorize</source>
        <translation>启用着色</translation>
    </message>
    <message>
        <source>Amount</source>
        <comment>Colorization</comment>
        <translation>强度</translation>
    </message>
    <message>
        <source>Color</source>
        <comment>Colorization</comment>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>色相</translation>
    </message>
    <message>
        <source>Shift Hue In Light</source>
        <translation>高光色相偏移</translation>
    </message>
    <message>
        <source>Shift Hue In Dark</source>
        <translation>阴影色相偏移</translation>
    </message>
    <message>
        <source>Shift Hue Total</source>
        <translation>整体色相偏移</translation>
    </message>
    <message>
        <source>Noise</source>
        <translation>杂色</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>数量</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>平滑</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>角度</translation>
    </message>
    <message>
        <source>Deformation</source>
        <translation>变形</translation>
    </message>
    <message>
        <source>Refraction</source>
        <translation>折射</translation>
    </message>
    <message>
        <source>Wavelen</source>
        <translation>波长</translation>
    </message>
    <message>
        <source>Random Seed</source>
        <translation>随机种子</translation>
    </message>
</context>
<context>
    <name>VyroVideoPreset</name>
    <message>
        <source>Custom</source>
        <translation>自定义</translation>
    </message>
</context>
</TS>
