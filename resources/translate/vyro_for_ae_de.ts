<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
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
        <translation>Die Datei %1 kann nicht gelesen werden:
%2.</translation>
    </message>
    <message>
        <source>Parse error in file %1 at line %2, column %3:
%4</source>
        <translation>Syntaxfehler in der Datei %1, Zeile %2, Spalte %3:
%4</translation>
    </message>
    <message>
        <source>The file is not an &apos;preset_list&apos; file.</source>
        <translation>Die Datei ist keine „preset_list“-Datei.</translation>
    </message>
    <message>
        <source>The file is not an &apos;preset_list&apos; version 1.0 file.</source>
        <translation>Die Datei ist keine „preset_list“-Datei der Version 1.0.</translation>
    </message>
    <message>
        <source>Unsupported mode &apos;%1&apos;.</source>
        <translation>Nicht unterstützter Modus „%1“.</translation>
    </message>
</context>
<context>
    <name>VyroVideo</name>
    <message>
        <source>Preset</source>
        <translation>Vorgabe</translation>
    </message>
    <message>
        <source>Base</source>
        <translation>Basis</translation>
    </message>
    <message>
        <source>Use Inverting</source>
        <translation>Invertieren</translation>
    </message>
    <message>
        <source>Sharp Sigma</source>
        <translation>Schärfe-Sigma</translation>
    </message>
    <message>
        <source>Sharp Amount</source>
        <translation>Schärfe-Stärke</translation>
    </message>
    <message>
        <source>Sharp Saturation</source>
        <translation>Schärfe-Sättigung</translation>
    </message>
    <message>
        <source>Dark Level</source>
        <translation>Dunkelwert</translation>
    </message>
    <message>
        <source>Fractal Radius</source>
        <translation>Fraktalradius</translation>
    </message>
    <message>
        <source>Fine Detail</source>
        <translation>Feindetails</translation>
    </message>
    <message>
        <source>Additional</source>
        <translation>Zusatz</translation>
    </message>
    <message>
        <source>Use Inverting</source>
        <comment>Additional</comment>
        <translation>Invertieren</translation>
    </message>
    <message>
        <source>Sharp Sigma</source>
        <comment>Additional</comment>
        <translation>Schärfe-Sigma</translation>
    </message>
    <message>
        <source>Sharp Amount</source>
        <comment>Additional</comment>
        <translation>Schärfe-Stärke</translation>
    </message>
    <message>
        <source>Dark Level</source>
        <comment>Additional</comment>
        <translation>Dunkelwert</translation>
    </message>
    <message>
        <source>Fractal Radius</source>
        <comment>Additional</comment>
        <translation>Fraktalradius</translation>
    </message>
    <message>
        <source>Fine Detail</source>
        <comment>Additional</comment>
        <translation>Feindetails</translation>
    </message>
    <message>
        <source>Correction</source>
        <comment>tab name</comment>
        <translation>Korrektur</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Helligkeit</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Kontrast</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Sättigung</translation>
    </message>
    <message>
        <source>Colorization</source>
        <translation>Einfärbung</translation>
    </message>
    <message>
        <source>Colorize</source>
        <translation>Einfärben</translation>
    </message>
    <message>
        <source>Amount</source>
        <comment>Colorization</comment>
        <translation>Stärke</translation>
    </message>
    <message>
        <source>Color</source>
        <comment>Colorization</comment>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Farbton</translation>
    </message>
    <message>
        <source>Shift Hue In Light</source>
        <translation>Farbton Lichter</translation>
    </message>
    <message>
        <source>Shift Hue In Dark</source>
        <translation>Farbton Tiefen</translation>
    </message>
    <message>
        <source>Shift Hue Total</source>
        <translation>Farbton gesamt</translation>
    </message>
    <message>
        <source>Noise</source>
        <translation>Rauschen</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Menge</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Glättung</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>Winkel</translation>
    </message>
    <message>
        <source>Deformation</source>
        <translation>Verformung</translation>
    </message>
    <message>
        <source>Refraction</source>
        <translation>Brechung</translation>
    </message>
    <message>
        <source>Wavelen</source>
        <translation>Wellenlänge</translation>
    </message>
    <message>
        <source>Random Seed</source>
        <translation>Zufallsstartwert</translation>
    </message>
</context>
<context>
    <name>VyroVideoPreset</name>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
</context>
</TS>
