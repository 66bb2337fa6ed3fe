<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
<context>
    <name>AboutBox</name>
    <message>
        <source>Version %1</source>
        <translation>Versione %1</translation>
    </message>
</context>
<context>
    <name>PresetListReader</name>
    <message>
        <source>Cannot read file %1:
%2.</source>
        <translation>Impossibile leggere il file %1:
%2.</translation>
    </message>
    <message>
        <source>Parse error in file %1 at line %2, column %3:
%4</source>
        <translation>Errore di analisi nel file %1 alla riga %2, colonna %3:
%4</translation>
    </message>
    <message>
        <source>The file is not an &apos;preset_list&apos; file.</source>
        <translation>Il file non è un file &apos;preset_list&apos;.</translation>
    </message>
    <message>
        <source>The file is not an &apos;preset_list&apos; version 1.0 file.</source>
        <translation>Il file non è un file &apos;preset_list&apos; versione 1.0.</translation>
    </message>
    <message>
        <source>Unsupported mode &apos;%1&apos;.</source>
        <translation>Modalità &apos;%1&apos; non supportata.</translation>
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
        <translation>Inverti</translation>
    </message>
    <message>
        <source>Sharp Sigma</source>
        <translation>Sigma nitidezza</translation>
    </message>
    <message>
        <source>Sharp Amount</source>
        <translation>Fattore nitidezza</translation>
    </message>
    <message>
        <source>Sharp Saturation</source>
        <translation>Saturazione nitidezza</translation>
    </message>
    <message>
        <source>Dark Level</source>
        <translation>Livello scuri</translation>
    </message>
    <message>
        <source>Fractal Radius</source>
        <translation>Raggio frattale</translation>
    </message>
    <message>
        <source>Fine Detail</source>
        <translation>Dettagli fini</translation>
    </message>
    <message>
        <source>Additional</source>
        <translation>Aggiuntivo</translation>
    </message>
    <message>
        <source>Use Inverting</source>
        <comment>Additional</comment>
        <translation>Inverti</translation>
    </message>
    <message>
        <source>Sharp Sigma</source>
        <comment>Additional</comment>
        <translation>Sigma nitidezza</translation>
    </message>
    <message>
        <source>Sharp Amount</source>
        <comment>Additional</comment>
        <translation>Fattore nitidezza</translation>
    </message>
    <message>
        <source>Dark Level</source>
        <comment>Additional</comment>
        <translation>Livello scuri</translation>
    </message>
    <message>
        <source>Fractal Radius</source>
        <comment>Additional</comment>
        <translation>Raggio frattale</translation>
    </message>
    <message>
        <source>Fine Detail</source>
        <comment>Additional</comment>
        <translation>Dettagli fini</translation>
    </message>
    <message>
        <source>Correction</source>
        <comment>tab name</comment>
        <translation>Correzione</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Luminosità</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contrasto</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturazione</translation>
    </message>
    <message>
        <source>Colorization</source>
        <translation>Colorazione</translation>
    </message>
    <message>
        <source>Colorize</source>
        <translation>Colora</translation>
    </message>
    <message>
        <source>Amount</source>
        <comment>Colorization</comment>
        <translation>Intensità</translation>
    </message>
    <message>
        <source>Color</source>
        <comment>Colorization</comment>
        <translation>Colore</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Tonalità</translation>
    </message>
    <message>
        <source>Shift Hue In Light</source>
        <translation>Tonalità luci</translation>
    </message>
    <message>
        <source>Shift Hue In Dark</source>
        <translation>Tonalità ombre</translation>
    </message>
    <message>
        <source>Shift Hue Total</source>
        <translation>Tonalità globale</translation>
    </message>
    <message>
        <source>Noise</source>
        <translation>Disturbo</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Quantità</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Smussatura</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>Angolo</translation>
    </message>
    <message>
        <source>Deformation</source>
        <translation>Deformazione</translation>
    </message>
    <message>
        <source>Refraction</source>
        <translation>Rifrazione</translation>
    </message>
    <message>
        <source>Wavelen</source>
        <translation>Lunghezza d&apos;onda</translation>
    </message>
    <message>
        <source>Random Seed</source>
        <translation>Seme casuale</translation>
    </message>
</context>
<context>
    <name>VyroVideoPreset</name>
    <message>
        <source>Custom</source>
        <translation>Personalizzato</translation>
    </message>
</context>
</TS>
