<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>AboutBox</name>
    <message>
        <source>Version %1</source>
        <translation>Версия %1</translation>
    </message>
</context>
<context>
    <name>PresetListReader</name>
    <message>
        <source>Cannot read file %1:
%2.</source>
        <translation>Не удаётся прочитать файл %1:
%2.</translation>
    </message>
    <message>
        <source>Parse error in file %1 at line %2, column %3:
%4</source>
        <translation>Ошибка разбора файла %1, строка %2, столбец %3:
%4</translation>
    </message>
    <message>
        <source>The file is not an &apos;preset_list&apos; file.</source>
        <translation>Файл не является файлом «preset_list».</translation>
    </message>
    <message>
        <source>The file is not an &apos;preset_list&apos; version 1.0 file.</source>
        <translation>Файл не является файлом «preset_list» версии 1.0.</translation>
    </message>
    <message>
        <source>Unsupported mode &apos;%1&apos;.</source>
        <translation>Неподдерживаемый режим «%1».</translation>
    </message>
</context>
<context>
    <name>VyroVideo</name>
    <message>
        <source>Preset</source>
        <translation>Пресет</translation>
    </message>
    <message>
        <source>Base</source>
        <translation>Основные</translation>
    </message>
    <message>
        <source>Use Inverting</source>
        <translation>Инвертировать</translation>
    </message>
    <message>
        <source>Sharp Sigma</source>
        <translation>Сигма резкости</translation>
    </message>
    <message>
        <source>Sharp Amount</source>
        <translation>Сила резкости</translation>
    </message>
    <message>
        <source>Sharp Saturation</source>
        <translation>Насыщенность резкости</translation>
    </message>
    <message>
        <source>Dark Level</source>
        <translation>Уровень теней</translation>
    </message>
    <message>
        <source>Fractal Radius</source>
        <translation>Радиус фрактала</translation>
    </message>
    <message>
        <source>Fine Detail</source>
        <translation>Мелкие детали</translation>
    </message>
    <message>
        <source>Additional</source>
        <translation>Дополнительные</translation>
    </message>
    <message>
        <source>Use Inverting</source>
        <comment>Additional</comment>
        <translation>Инвертировать</translation>
    </message>
    <message>
        <source>Sharp Sigma</source>
        <comment>Additional</comment>
        <translation>Сигма резкости</translation>
    </message>
    <message>
        <source>Sharp Amount</source>
        <comment>Additional</comment>
        <translation>Сила резкости</translation>
    </message>
    <message>
        <source>Dark Level</source>
        <comment>Additional</comment>
        <translation>Уровень теней</translation>
    </message>
    <message>
        <source>Fractal Radius</source>
        <comment>Additional</comment>
        <translation>Радиус фрактала</translation>
    </message>
    <message>
        <source>Fine Detail</source>
        <comment>Additional</comment>
        <translation>Мелкие детали</translation>
    </message>
    <message>
        <source>Correction</source>
        <comment>tab name</comment>
        <translation>Коррекция</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Яркость</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Контраст</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Насыщенность</translation>
    </message>
    <message>
        <source>Colorization</source>
        <translation>Тонирование</translation>
    </message>
    <message>
        <source>Colorize</source>
        <translation>Тонировать</translation>
    </message>
    <message>
        <source>Amount</source>
        <comment>Colorization</comment>
        <translation>Сила</translation>
    </message>
    <message>
        <source>Color</source>
        <comment>Colorization</comment>
        <translation>Цвет</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Цветовой тон</translation>
    </message>
    <message>
        <source>Shift Hue In Light</source>
        <translation>Сдвиг тона в светах</translation>
    </message>
    <message>
        <source>Shift Hue In Dark</source>
        <translation>Сдвиг тона в тенях</translation>
    </message>
    <message>
        <source>Shift Hue Total</source>
        <translation>Общий сдвиг тона</translation>
    </message>
    <message>
        <source>Noise</source>
        <translation>Шум</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Количество</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Сглаживание</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>Угол</translation>
    </message>
    <message>
        <source>Deformation</source>
        <translation>Деформация</translation>
    </message>
    <message>
        <source>Refraction</source>
        <translation>Преломление</translation>
    </message>
    <message>
        <source>Wavelen</source>
        <translation>Длина волны</translation>
    </message>
    <message>
        <source>Random Seed</source>
        <translation>Начальное число</translation>
    </message>
</context>
<context>
    <name>VyroVideoPreset</name>
    <message>
        <source>Custom</source>
        <translation>Пользовательский</translation>
    </message>
</context>
</TS>
