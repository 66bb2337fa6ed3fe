<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>VyroVideo</name>
    <message>
        <source>Use Inverting</source>
        <translation>UI-1</translation>
    </message>
    <message>
        <source>Use Inverting</source>
        <comment>Additional</comment>
        <translation>UI-2</translation>
    </message>
    <message>
        <source>Correction</source>
        <comment>tab name</comment>
        <translation>TAB</translation>
    </message>
    <message>
        <source>Random Seed</source>
        <translation>RS</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Helligkeit ä</translation>
    </message>
</context>
<context>
    <name>VyroVideoPreset</name>
    <message>
        <source>Custom</source>
        <translation>Own</translation>
    </message>
</context>
</TS>
