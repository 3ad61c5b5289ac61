<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="cs">
<context>
    <name>kolmar::app::TForm1</name>
    <message>
        <source>Přenos Airways</source>
        <translation>Converting airways</translation>
    </message>
    <message>
        <source>Přenos NDB+VOR</source>
        <translation>Converting NDB+VOR</translation>
    </message>
    <message>
        <source>Přenos ILS</source>
        <translation>Converting ILS</translation>
    </message>
    <message>
        <source>Přenos FIX</source>
        <translation>Converting fixes</translation>
    </message>
    <message>
        <source>Zadej cestu na databázi Wilco</source>
        <translation>Enter the path of the Wilco database</translation>
    </message>
</context>
<context>
    <name>kolmar::gui::LoginDialog</name>
    <message>
        <source>Přihlášení k databázi</source>
        <translation>Database login</translation>
    </message>
    <message>
        <source>Databáze:</source>
        <translation>Database:</translation>
    </message>
    <message>
        <source>&amp;Jméno:</source>
        <translation>&amp;User name:</translation>
    </message>
    <message>
        <source>&amp;Heslo:</source>
        <translation>&amp;Password:</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Zrušit</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>kolmar::gui::MainWindow</name>
    <message>
        <source>Konverze Kolmar FS Wilco -&gt; X-plane</source>
        <translation>Kolmar conversion FS Wilco -&gt; X-Plane</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Soubor kolmar.ini nebyl nalezen (hledán v: %1).</source>
        <translation>The settings file kolmar.ini was not found (searched: %1).</translation>
    </message>
    <message>
        <source>Zadejte složky níže.</source>
        <translation>Please give the folders below.</translation>
    </message>
    <message>
        <source>X-Plane 8 až 10 (navaidy 810, fixy 600, airways 640) do %1</source>
        <translation>X-Plane 8 to 10 (navaids 810, fixes 600, airways 640) into %1</translation>
    </message>
    <message>
        <source>X-Plane 11 a 12 (navaidy %1, fixy 1101, airways 1100) do %2</source>
        <translation>X-Plane 11 and 12 (navaids %1, fixes 1101, airways 1100) into %2</translation>
    </message>
    <message>
        <source>Vynecháno jako nevyřešené: fixy %1, navaidy %2, úseky airways %3; fixy vytvořené pro konce airways: %4. Seznam s důvody: %5</source>
        <translation>Left out as unresolved: %1 fixes, %2 navaids, %3 airway segments; fixes made for airway ends: %4. The list with the reasons: %5</translation>
    </message>
</context>
</TS>
