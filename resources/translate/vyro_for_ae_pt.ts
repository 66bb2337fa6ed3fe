<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>AboutBox</name>
    <message>
        <source>Version %1</source>
        <translation>Versão %1</translation>
    </message>
</context>
<context>
    <name>PresetListReader</name>
    <message>
        <source>Cannot read file %1:
%2.</source>
        <translation>Não é possível ler o arquivo %1:
%2.</translation>
    </message>
    <message>
        <source>Parse error in file %1 at line %2, column %3:
%4</source>
        <translation>Erro de análise no arquivo %1, linha %2, coluna %3:
%4</translation>
    </message>
    <message>
        <source>The file is not an &apos;preset_list&apos; file.</source>
        <translation>O arquivo não é um arquivo &apos;preset_list&apos;.</translation>
    </message>
    <message>
        <source>The file is not an &apos;preset_list&apos; version 1.0 file.</source>
        <translation>O arquivo não é um arquivo &apos;preset_list&apos; versão 1.0.</translation>
    </message>
    <message>
        <source>Unsupported mode &apos;%1&apos;.</source>
        <translation>Modo &apos;%1&apos; não suportado.</translation>
    </message>
</context>
<context>
    <name>VyroVideo</name>
    <message>
        <source>Preset</source>
        <translation>Predefinição</translation>
    </message>
    <message>
        <source>Base</source>
        <translation>Base</translation>
    </message>
    <message>
        <source>Use Inverting</source>
        <translation>Inverter</translation>
    </message>
    <message>
        <source>Sharp Sigma</source>
        <translation>Sigma da nitidez</translation>
    </message>
    <message>
        <source>Sharp Amount</source>
        <translation>Força da nitidez</translation>
    </message>
    <message>
        <source>Sharp Saturation</source>
        <translation>Saturação da nitidez</translation>
    </message>
    <message>
        <source>Dark Level</source>
        <translation>Nível escuro</translation>
    </message>
    <message>
        <source>Fractal Radius</source>
        <translation>Raio fractal</translation>
    </message>
    <message>
        <source>Fine Detail</source>
        <translation>Detalhes finos</translation>
    </message>
    <message>
        <source>Additional</source>
        <translation>Adicional</translation>
    </message>
    <message>
        <source>Use Inverting</source>
        <comment>Additional</comment>
        <translation>Inverter</translation>
    </message>
    <message>
        <source>Sharp Sigma</source>
        <comment>Additional</comment>
        <translation>Sigma da nitidez</translation>
    </message>
    <message>
        <source>Sharp Amount</source>
        <comment>Additional</comment>
        <translation>Força da nitidez</translation>
    </message>
    <message>
        <source>Dark Level</source>
        <comment>Additional</comment>
        <translation>Nível escuro</translation>
    </message>
    <message>
        <source>Fractal Radius</source>
        <comment>Additional</comment>
        <translation>Raio fractal</translation>
    </message>
    <message>
        <source>Fine Detail</source>
        <comment>Additional</comment>
        <translation>Detalhes finos</translation>
    </message>
    <message>
        <source>Correction</source>
        <comment>tab name</comment>
        <translation>Correção</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Brilho</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contraste</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturação</translation>
    </message>
    <message>
        <source>Colorization</source>
        <translation>Colorização</translation>
    </message>
    <message>
        <source>Colorize</source>
        <translation>Colorir</translation>
    </message>
    <message>
        <source>Amount</source>
        <comment>Colorization</comment>
        <translation>Intensidade</translation>
    </message>
    <message>
        <source>Color</source>
        <comment>Colorization</comment>
        <translation>Cor</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Matiz</translation>
    </message>
    <message>
        <source>Shift Hue In Light</source>
        <translation>Matiz nas luzes</translation>
    </message>
    <message>
        <source>Shift Hue In Dark</source>
        <translation>Matiz nas sombras</translation>
    </message>
    <message>
        <source>Shift Hue Total</source>
        <translation>Matiz geral</translation>
    </message>
    <message>
        <source>Noise</source>
        <translation>Ruído</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Quantidade</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Suavização</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>Ângulo</translation>
    </message>
    <message>
        <source>Deformation</source>
        <translation>Deformação</translation>
    </message>
    <message>
        <source>Refraction</source>
        <translation>Refração</translation>
    </message>
    <message>
        <source>Wavelen</source>
        <translation>Comprimento de onda</translation>
    </message>
    <message>
        <source>Random Seed</source>
        <translation>Semente aleatória</translation>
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
