<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AboutBox</name>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
</context>
<context>
    <name>PresetListReader</name>
    <message>
        <source>Cannot read file %1:
%2.</source>
        <translation>Cannot read file %1:
%2.</translation>
    </message>
    <message>
        <source>Parse error in file %1 at line %2, column %3:
%4</source>
        <translation>Parse error in file %1 at line %2, column %3:
%4</translation>
    </message>
    <message>
        <source>The file is not an &apos;preset_list&apos; file.</source>
        <translation>The file is not an &apos;preset_list&apos; file.</translation>
    </message>
    <message>
        <source>The file is not an &apos;preset_list&apos; version 1.0 file.</source>
        <translation>The file is not an &apos;preset_list&apos; version 1.0 file.</translation>
    </message>
    <message>
        <source>Unsupported mode &apos;%1&apos;.</source>
        <translation>Unsupported mode &apos;%1&apos;.</translation>
    </message>
</context>
<context>
    <name>VyroVideo</name>
    <message>
        <source>Preset</source>
        <translation>Preset</translation>
    </message>
    <message>
        <source>Base</source>
        <translation>Base</translation>
    </message>
    <message>
        <source>Use Inverting</source>
        <translation>Use Inverting</translation>
    </message>
    <message>
        <source>Sharp Sigma</source>
        <translation>Sharp Sigma</translation>
    </message>
    <message>
        <source>Sharp Amount</source>
        <translation>Sharp Amount</translation>
    </message>
    <message>
        <source>Sharp Saturation</source>
        <translation>Sharp Saturation</translation>
    </message>
    <message>
        <source>Dark Level</source>
        <translation>Dark Level</translation>
    </message>
    <message>
        <source>Fractal Radius</source>
        <translation>Fractal Radius</translation>
    </message>
    <message>
        <source>Fine Detail</source>
        <translation>Fine Detail</translation>
    </message>
    <message>
        <source>Additional</source>
        <translation>Additional</translation>
    </message>
    <message>
        <source>Use Inverting</source>
        <comment>Additional</comment>
        <translation>Use Inverting</translation>
    </message>
    <message>
        <source>Sharp Sigma</source>
        <comment>Additional</comment>
        <translation>Sharp Sigma</translation>
    </message>
    <message>
        <source>Sharp Amount</source>
        <comment>Additional</comment>
        <translation>Sharp Amount</translation>
    </message>
    <message>
        <source>Dark Level</source>
        <comment>Additional</comment>
        <translation>Dark Level</translation>
    </message>
    <message>
        <source>Fractal Radius</source>
        <comment>Additional</comment>
        <translation>Fractal Radius</translation>
    </message>
    <message>
        <source>Fine Detail</source>
        <comment>Additional</comment>
        <translation>Fine Detail</translation>
    </message>
    <message>
        <source>Correction</source>
        <comment>tab name</comment>
        <translation>Correction</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>Colorization</source>
        <translation>Colorization</translation>
    </message>
    <message>
        <source>Colorize</source>
        <translation>Colorize</translation>
    </message>
    <message>
        <source>Amount</source>
        <comment>Colorization</comment>
        <translation>Amount</translation>
    </message>
    <message>
        <source>Color</source>
        <comment>Colorization</comment>
        <translation>Color</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>Shift Hue In Light</source>
        <translation>Shift Hue In Light</translation>
    </message>
    <message>
        <source>Shift Hue In Dark</source>
        <translation>Shift Hue In Dark</translation>
    </message>
    <message>
        <source>Shift Hue Total</source>
        <translation>Shift Hue Total</translation>
    </message>
    <message>
        <source>Noise</source>
        <translation>Noise</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Amount</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Smooth</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>Angle</translation>
    </message>
    <message>
        <source>Deformation</source>
        <translation>Deformation</translation>
    </message>
    <message>
        <source>Refraction</source>
        <translation>Refraction</translation>
    </message>
    <message>
        <source>Wavelen</source>
        <translation>Wavelen</translation>
    </message>
    <message>
        <source>Random Seed</source>
        <translation>Random Seed</translation>
    </message>
</context>
<context>
    <name>VyroVideoPreset</name>
    <message>
        <source>Custom</source>
        <translation>Custom</translation>
    </message>
</context>
</TS>
