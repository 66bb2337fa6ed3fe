<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
<context>
    <name>VyroVideo</name>
    <message>
        <source>Preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Base</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use Inverting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sharp Sigma</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sharp Amount</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sharp Saturation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dark Level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fractal Radius</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fine Detail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Additional</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use Inverting</source>
        <comment>Additional</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sharp Sigma</source>
        <comment>Additional</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sharp Amount</source>
        <comment>Additional</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dark Level</source>
        <comment>Additional</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fractal Radius</source>
        <comment>Additional</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fine Detail</source>
        <comment>Additional</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Correction</source>
        <comment>tab name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colorization</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colorize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Amount</source>
        <comment>Colorization</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color</source>
        <comment>Colorization</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shift Hue In Light</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shift Hue In Dark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shift Hue Total</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Noise</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Amount</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Angle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deformation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refraction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wavelen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Random Seed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VyroVideoPreset</name>
    <message>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
