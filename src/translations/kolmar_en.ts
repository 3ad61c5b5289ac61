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
        <source>Soubor kolmar.ini není v %1.</source>
        <translation>There is no settings file kolmar.ini in %1.</translation>
    </message>
    <message>
        <source> ani v </source>
        <translation> nor in </translation>
    </message>
    <message>
        <source>kolmar.ini obsahuje oddíl [Main] se dvěma klíči: CestaND, složku Flight Simulatoru 9 (jeho databáze leží pod ní ve feelthere/nd/), a CestaXP, složku X-Plane (tu, ve které je Resources). Písmeno jednotky značí tuto jednotku prefixu Wine a ~ domovskou složku; pro Flight Simulator 9 pod Wine a X-Plane 12 nainstalovaný pro Linux:</source>
        <translation>kolmar.ini holds the section [Main] with two keys: CestaND, the folder of Flight Simulator 9 (its database lies in feelthere/nd/ below it), and CestaXP, the X-Plane folder (the one holding Resources). A drive letter names that drive of the Wine prefix, and ~ the home folder; for Flight Simulator 9 under Wine and X-Plane 12 installed for Linux:</translation>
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
        <source>Vynecháno jako nevyřešené: fixy %1, navaidy %2, úseky airways %3; fixy vytvořené pro konce airways: %4.</source>
        <translation>Left out as unresolved: %1 fixes, %2 navaids, %3 airway segments; fixes made for airway ends: %4.</translation>
    </message>
    <message>
        <source>Databáze FS Wilco:</source>
        <translation>Database of FS Wilco:</translation>
    </message>
    <message>
        <source>X-Plane:</source>
        <translation>X-Plane:</translation>
    </message>
    <message>
        <source>Vybrat složku…</source>
        <translation>Choose the folder…</translation>
    </message>
    <message>
        <source>Potvrdit složku</source>
        <translation>Confirm the folder</translation>
    </message>
    <message>
        <source>Průběh převodu</source>
        <translation>Progress of the conversion</translation>
    </message>
    <message>
        <source>Složka databáze FS Wilco (ta, ve které leží nd.mdb):</source>
        <translation>Folder of the FS Wilco database (the one where nd.mdb lies):</translation>
    </message>
    <message>
        <source>Složka X-Plane (ta, ve které je Resources):</source>
        <translation>Folder of X-Plane (the one holding Resources):</translation>
    </message>
    <message>
        <source>%1 (řádků: %2)</source>
        <translation>%1 (%2 lines)</translation>
    </message>
    <message>
        <source>%1 zůstal beze změny: tabulka keys byla jen v paměti běhu.</source>
        <translation>%1 was left unchanged: table keys was kept in the memory of the run only.</translation>
    </message>
    <message>
        <source>V %1 byla znovu vytvořena tabulka keys, klíčů úseků airways: %2.</source>
        <translation>Table keys was made anew in %1, with %2 keys of airway segments.</translation>
    </message>
    <message>
        <source>To není chyba: X-Plane 11 a 12 nepřijmou fix ani airway, které nelze přiřadit jedinému místu; které řádky to jsou a proč, uvádí %1.</source>
        <translation>This is no error: X-Plane 11 and 12 take no fix or airway that cannot be given one place; %1 lists which rows these are and why.</translation>
    </message>
    <message>
        <source>Zapsáno do %1:</source>
        <translation>Written into %1:</translation>
    </message>
</context>
</TS>
