<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>AboutBox</name>
    <message>
        <source>Version %1</source>
        <translation>Versión %1</translation>
    </message>
</context>
<context>
    <name>PresetListReader</name>
    <message>
        <source>Cannot read file %1:
%2.</source>
        <translation>No se puede leer el archivo %1:
%2.</translation>
    </message>
    <message>
        <source>Parse error in file %1 at line %2, column %3:
%4</source>
        <translation>Error de análisis en el archivo %1, línea %2, columna %3:
%4</translation>
    </message>
    <message>
        <source>The file is not an &apos;preset_list&apos; file.</source>
        <translation>El archivo no es un archivo &apos;preset_list&apos;.</translation>
    </message>
    <message>
        <source>The file is not an &apos;preset_list&apos; version 1.0 file.</source>
        <translation>El archivo no es un archivo &apos;preset_list&apos; versión 1.0.</translation>
    </message>
    <message>
        <source>Unsupported mode &apos;%1&apos;.</source>
        <translation>Modo &apos;%1&apos; no compatible.</translation>
    </message>
</context>
<context>
    <name>VyroVideo</name>
    <message>
        <source>Preset</source>
        <translation>Preajuste</translation>
    </message>
    <message>
        <source>Base</source>
        <translation>Base</translation>
    </message>
    <message>
        <source>Use Inverting</source>
        <translation>Invertir</translation>
    </message>
    <message>
        <source>Sharp Sigma</source>
        <translation>Sigma de enfoque</translation>
    </message>
    <message>
        <source>Sharp Amount</source>
        <translation>Cantidad de enfoque</translation>
    </message>
    <message>
        <source>Sharp Saturation</source>
        <translation>Saturación de enfoque</translation>
    </message>
    <message>
        <source>Dark Level</source>
        <translation>Nivel oscuro</translation>
    </message>
    <message>
        <source>Fractal Radius</source>
        <translation>Radio fractal</translation>
    </message>
    <message>
        <source>Fine Detail</source>
        <translation>Detalle fino</translation>
    </message>
    <message>
        <source>Additional</source>
        <translation>Adicional</translation>
    </message>
    <message>
        <source>Use Inverting</source>
        <comment>Additional</comment>
        <translation>Invertir</translation>
    </message>
    <message>
        <source>Sharp Sigma</source>
        <comment>Additional</comment>
        <translation>Sigma de enfoque</translation>
    </message>
    <message>
        <source>Sharp Amount</source>
        <comment>Additional</comment>
        <translation>Cantidad de enfoque</translation>
    </message>
    <message>
        <source>Dark Level</source>
        <comment>Additional</comment>
        <translation>Nivel oscuro</translation>
    </message>
    <message>
        <source>Fractal Radius</source>
        <comment>Additional</comment>
        <translation>Radio fractal</translation>
    </message>
    <message>
        <source>Fine Detail</source>
        <comment>Additional</comment>
        <translation>Detalle fino</translation>
    </message>
    <message>
        <source>Correction</source>
        <comment>tab name</comment>
        <translation>Corrección</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Brillo</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contraste</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturación</translation>
    </message>
    <message>
        <source>Colorization</source>
        <translation>Colorización</translation>
    </message>
    <message>
        <source>Colorize</source>
        <translation>Colorear</translation>
    </message>
    <message>
        <source>Amount</source>
        <comment>Colorization</comment>
        <translation>Intensidad</translation>
    </message>
    <message>
        <source>Color</source>
        <comment>Colorization</comment>
        <translation>Color</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Tono</translation>
    </message>
    <message>
        <source>Shift Hue In Light</source>
        <translation>Tono en luces</translation>
    </message>
    <message>
        <source>Shift Hue In Dark</source>
        <translation>Tono en sombras</translation>
    </message>
    <message>
        <source>Shift Hue Total</source>
        <translation>Tono global</translation>
    </message>
    <message>
        <source>Noise</source>
        <translation>Ruido</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Cantidad</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Suavizado</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>Ángulo</translation>
    </message>
    <message>
        <source>Deformation</source>
        <translation>Deformación</translation>
    </message>
    <message>
        <source>Refraction</source>
        <translation>Refracción</translation>
    </message>
    <message>
        <source>Wavelen</source>
        <translation>Longitud de onda</translation>
    </message>
    <message>
        <source>Random Seed</source>
        <translation>Semilla aleatoria</translation>
    </message>
</context>
<context>
    <name>VyroVideoPreset</name>
    <message>
        <source>Custom</source>
        <translation>Personalizado</translation>
    </message>
</context>
</TS>
