<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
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
        <translation>Impossible de lire le fichier %1&#xa0;:
%2.</translation>
    </message>
    <message>
        <source>Parse error in file %1 at line %2, column %3:
%4</source>
        <translation>Erreur d&apos;analyse dans le fichier %1, ligne %2, colonne %3&#xa0;:
%4</translation>
    </message>
    <message>
        <source>The file is not an &apos;preset_list&apos; file.</source>
        <translation>Le fichier n&apos;est pas un fichier «&#xa0;preset_list&#xa0;».</translation>
    </message>
    <message>
        <source>The file is not an &apos;preset_list&apos; version 1.0 file.</source>
        <translation>Le fichier n&apos;est pas un fichier «&#xa0;preset_list&#xa0;» version 1.0.</translation>
    </message>
    <message>
        <source>Unsupported mode &apos;%1&apos;.</source>
        <translation>Mode «&#xa0;%1&#xa0;» non pris en charge.</translation>
    </message>
</context>
<context>
    <name>VyroVideo</name>
    <message>
        <source>Preset</source>
        <translation>Préréglage</translation>
    </message>
    <message>
        <source>Base</source>
        <translation>Base</translation>
    </message>
    <message>
        <source>Use Inverting</source>
        <translation>Inverser</translation>
    </message>
    <message>
        <source>Sharp Sigma</source>
        <translation>Sigma de netteté</translation>
    </message>
    <message>
        <source>Sharp Amount</source>
        <translation>Gain de netteté</translation>
    </message>
    <message>
        <source>Sharp Saturation</source>
        <translation>Saturation de netteté</translation>
    </message>
    <message>
        <source>Dark Level</source>
        <translation>Niveau sombre</translation>
    </message>
    <message>
        <source>Fractal Radius</source>
        <translation>Rayon fractal</translation>
    </message>
    <message>
        <source>Fine Detail</source>
        <translation>Détails fins</translation>
    </message>
    <message>
        <source>Additional</source>
        <translation>Supplémentaire</translation>
    </message>
    <message>
        <source>Use Inverting</source>
        <comment>Additional</comment>
        <translation>Inverser</translation>
    </message>
    <message>
        <source>Sharp Sigma</source>
        <comment>Additional</comment>
        <translation>Sigma de netteté</translation>
    </message>
    <message>
        <source>Sharp Amount</source>
        <comment>Additional</comment>
        <translation>Gain de netteté</translation>
    </message>
    <message>
        <source>Dark Level</source>
        <comment>Additional</comment>
        <translation>Niveau sombre</translation>
    </message>
    <message>
        <source>Fractal Radius</source>
        <comment>Additional</comment>
        <translation>Rayon fractal</translation>
    </message>
    <message>
        <source>Fine Detail</source>
        <comment>Additional</comment>
        <translation>Détails fins</translation>
    </message>
    <message>
        <source>Correction</source>
        <comment>tab name</comment>
        <translation>Correction</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Luminosité</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contraste</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>Colorization</source>
        <translation>Colorisation</translation>
    </message>
    <message>
        <source>Colorize</source>
        <translation>Coloriser</translation>
    </message>
    <message>
        <source>Amount</source>
        <comment>Colorization</comment>
        <translation>Intensité</translation>
    </message>
    <message>
        <source>Color</source>
        <comment>Colorization</comment>
        <translation>Couleur</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Teinte</translation>
    </message>
    <message>
        <source>Shift Hue In Light</source>
        <translation>Teinte des tons clairs</translation>
    </message>
    <message>
        <source>Shift Hue In Dark</source>
        <translation>Teinte des tons foncés</translation>
    </message>
    <message>
        <source>Shift Hue Total</source>
        <translation>Teinte globale</translation>
    </message>
    <message>
        <source>Noise</source>
        <translation>Bruit</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Quantité</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Lissage</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>Angle</translation>
    </message>
    <message>
        <source>Deformation</source>
        <translation>Déformation</translation>
    </message>
    <message>
        <source>Refraction</source>
        <translation>Réfraction</translation>
    </message>
    <message>
        <source>Wavelen</source>
        <translation>Longueur d&apos;onde</translation>
    </message>
    <message>
        <source>Random Seed</source>
        <translation>Graine aléatoire</translation>
    </message>
</context>
<context>
    <name>VyroVideoPreset</name>
    <message>
        <source>Custom</source>
        <translation>Personnalisé</translation>
    </message>
</context>
</TS>
