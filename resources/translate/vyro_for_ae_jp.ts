<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>AboutBox</name>
    <message>
        <source>Version %1</source>
        <translation>バージョン %1</translation>
    </message>
</context>
<context>
    <name>PresetListReader</name>
    <message>
        <source>Cannot read file %1:
%2.</source>
        <translation>ファイル %1 を読み込めません:
%2</translation>
    </message>
    <message>
        <source>Parse error in file %1 at line %2, column %3:
%4</source>
        <translation>ファイル %1 の %2 行 %3 列で解析エラー:
%4</translation>
    </message>
    <message>
        <source>The file is not an &apos;preset_list&apos; file.</source>
        <translation>このファイルは「preset_list」ファイルではありません。</translation>
    </message>
    <message>
        <source>The file is not an &apos;preset_list&apos; version 1.0 file.</source>
        <translation>このファイルは「preset_list」バージョン 1.0 のファイルではありません。</translation>
    </message>
    <message>
        <source>Unsupported mode &apos;%1&apos;.</source>
        <translation>モード「%1」はサポートされていません。</translation>
    </message>
</context>
<context>
    <name>VyroVideo</name>
    <message>
        <source>Preset</source>
        <translation>プリセット</translation>
    </message>
    <message>
        <source>Base</source>
        <translation>ベース</translation>
    </message>
    <message>
        <source>Use Inverting</source>
        <translation>反転を使用</translation>
    </message>
    <message>
        <source>Sharp Sigma</source>
        <translation>シャープ シグマ</translation>
    </message>
    <message>
        <source>Sharp Amount</source>
        <translation>シャープ量</translation>
    </message>
    <message>
        <source>Sharp Saturation</source>
        <translation>シャープ彩度</translation>
    </message>
    <message>
        <source>Dark Level</source>
        <translation>暗部レベル</translation>
    </message>
    <message>
        <source>Fractal Radius</source>
        <translation>フラクタル半径</translation>
    </message>
    <message>
        <source>Fine Detail</source>
        <translation>微細ディテール</translation>
    </message>
    <message>
        <source>Additional</source>
        <translation>追加</translation>
    </message>
    <message>
        <source>Use Inverting</source>
        <comment>Additional</comment>
        <translation>反転を使用</translation>
    </message>
    <message>
        <source>Sharp Sigma</source>
        <comment>Additional</comment>
        <translation>シャープ シグマ</translation>
    </message>
    <message>
        <source>Sharp Amount</source>
        <comment>Additional</comment>
        <translation>シャープ量</translation>
    </message>
    <message>
        <source>Dark Level</source>
        <comment>Additional</comment>
        <translation>暗部レベル</translation>
    </message>
    <message>
        <source>Fractal Radius</source>
        <comment>Additional</comment>
        <translation>フラクタル半径</translation>
    </message>
    <message>
        <source>Fine Detail</source>
        <comment>Additional</comment>
        <translation>微細ディテール</translation>
    </message>
    <message>
        <source>Correction</source>
        <comment>tab name</comment>
        <translation>補正</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>明るさ</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>コントラスト</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>彩度</translation>
    </message>
    <message>
        <source>Colorization</source>
        <translation>着色</translation>
    </message>
    <message>
        <source>Colorize</source>
        <translation>着色を使用</translation>
    </message>
    <message>
        <source>Amount</source>
        <comment>Colorization</comment>
        <translation>適用量</translation>
    </message>
    <message>
        <source>Color</source>
        <comment>Colorization</comment>
        <translation>カラー</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>色相</translation>
    </message>
    <message>
        <source>Shift Hue In Light</source>
        <translation>ハイライトの色相シフト</translation>
    </message>
    <message>
        <source>Shift Hue In Dark</source>
        <translation>シャドウの色相シフト</translation>
    </message>
    <message>
        <source>Shift Hue Total</source>
        <translation>全体の色相シフト</translation>
    </message>
    <message>
        <source>Noise</source>
        <translation>ノイズ</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>ノイズ量</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>滑らかさ</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>角度</translation>
    </message>
    <message>
        <source>Deformation</source>
        <translation>変形</translation>
    </message>
    <message>
        <source>Refraction</source>
        <translation>屈折</translation>
    </message>
    <message>
        <source>Wavelen</source>
        <translation>波長</translation>
    </message>
    <message>
        <source>Random Seed</source>
        <translation>ランダムシード</translation>
    </message>
</context>
<context>
    <name>VyroVideoPreset</name>
    <message>
        <source>Custom</source>
        <translation>カスタム</translation>
    </message>
</context>
</TS>
