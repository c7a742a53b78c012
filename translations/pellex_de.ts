<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>Application</name>
    <message>
        <source>An unknown error occurred.</source>
        <translation>Ein unbekannter Fehler ist aufgetreten.</translation>
    </message>
</context>
<context>
    <name>pellex::AboutWindow</name>
    <message>
        <source>About Trelm</source>
        <translation>Über Trelm</translation>
    </message>
    <message>
        <source>Trelm Pellex Ver %1</source>
        <translation>Trelm Pellex Version %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>pellex::DirectoryChooser</name>
    <message>
        <source>Choose...</source>
        <translation>Auswählen...</translation>
    </message>
    <message>
        <source>Type or paste a folder</source>
        <translation>Ordner eingeben oder einfügen</translation>
    </message>
    <message>
        <source>&amp;Home</source>
        <translation>&amp;Persönlicher Ordner</translation>
    </message>
    <message>
        <source>Open the home folder</source>
        <translation>Den persönlichen Ordner öffnen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>%1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>The drive is not ready</source>
        <translation>Das Laufwerk ist nicht bereit</translation>
    </message>
    <message>
        <source>Not Ready</source>
        <translation>Nicht bereit</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Folder path</source>
        <translation>Ordnerpfad</translation>
    </message>
</context>
<context>
    <name>pellex::FormatWindow</name>
    <message>
        <source>&amp;Include Sub-Directories</source>
        <translation>&amp;Unterverzeichnisse einschließen</translation>
    </message>
    <message>
        <source>&amp;Full Path Name</source>
        <translation>&amp;Vollständiger Pfad</translation>
    </message>
    <message>
        <source>Show &amp;System Files</source>
        <translation>&amp;Systemdateien zeigen</translation>
    </message>
    <message>
        <source>Show &amp;Hidden Files</source>
        <translation>Versteckte &amp;Dateien zeigen</translation>
    </message>
    <message>
        <source>Show &amp;Archived Files</source>
        <translation>&amp;Archivierte Dateien zeigen</translation>
    </message>
    <message>
        <source>Show File &amp;Type</source>
        <translation>Datei&amp;typ zeigen</translation>
    </message>
    <message>
        <source>File C&amp;reation Time</source>
        <translation>E&amp;rstellungszeit</translation>
    </message>
    <message>
        <source>&amp;Last Access</source>
        <translation>&amp;Letzter Zugriff</translation>
    </message>
    <message>
        <source>&amp;Written Last</source>
        <translation>Zuletzt &amp;geschrieben</translation>
    </message>
    <message>
        <source>File Size &amp;KB/MB</source>
        <translation>Dateigröße &amp;KB/MB</translation>
    </message>
    <message>
        <source>File Size &amp;Bytes</source>
        <translation>Dateigröße in &amp;Bytes</translation>
    </message>
    <message>
        <source>Sub T&amp;otals</source>
        <translation>&amp;Zwischensummen</translation>
    </message>
    <message>
        <source>Show Militar&amp;y Time</source>
        <translation>24-Stunden-&amp;Uhrzeit</translation>
    </message>
    <message>
        <source>Show &amp;Day Name</source>
        <translation>&amp;Wochentag zeigen</translation>
    </message>
    <message>
        <source>Show &amp;Month Name ex. 2 Feb 99</source>
        <translation>&amp;Monatsnamen zeigen, z. B. 2 Feb 99</translation>
    </message>
    <message>
        <source>File Options</source>
        <translation>Dateioptionen</translation>
    </message>
    <message>
        <source>File Times</source>
        <translation>Dateizeiten</translation>
    </message>
    <message>
        <source>File Sizes</source>
        <translation>Dateigrößen</translation>
    </message>
    <message>
        <source>File Formatting</source>
        <translation>Formatierung</translation>
    </message>
    <message>
        <source>Trelm Format</source>
        <translation>Trelm Format</translation>
    </message>
    <message>
        <source>Choose the format that best suits your needs.</source>
        <translation>Wählen Sie das Format, das Ihnen am besten passt.</translation>
    </message>
    <message>
        <source>This is for the output</source>
        <translation>Dies gilt für die Ausgabe</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Fold&amp;er Totals</source>
        <translation>&amp;Ordnersummen</translation>
    </message>
</context>
<context>
    <name>pellex::HelpWindow</name>
    <message>
        <source>Trelm Help</source>
        <translation>Trelm Hilfe</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Help file, %1, could not be found.</source>
        <translation>Die Hilfedatei %1 wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>Reinstall program again</source>
        <translation>Installieren Sie das Programm erneut</translation>
    </message>
    <message>
        <source>Help text</source>
        <translation>Hilfetext</translation>
    </message>
</context>
<context>
    <name>pellex::ListingModel</name>
    <message>
        <source>Path/File</source>
        <translation>Pfad/Datei</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Erstellt</translation>
    </message>
    <message>
        <source>Last Access</source>
        <translation>Letzter Zugriff</translation>
    </message>
    <message>
        <source>Written Last</source>
        <translation>Zuletzt geschrieben</translation>
    </message>
    <message>
        <source>Attributes</source>
        <translation>Attribute</translation>
    </message>
    <message>
        <source>Size KB/MB</source>
        <translation>Größe KB/MB</translation>
    </message>
    <message>
        <source>Size Bytes</source>
        <translation>Größe in Bytes</translation>
    </message>
    <message>
        <source>Checksum</source>
        <translation>Prüfsumme</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Owner</source>
        <translation>Besitzer</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Modus</translation>
    </message>
    <message>
        <source>Link Target</source>
        <translation>Linkziel</translation>
    </message>
</context>
<context>
    <name>pellex::MainWindow</name>
    <message numerus="yes">
        <source>%n added</source>
        <translation>
            <numerusform>%n hinzugefügt</numerusform>
            <numerusform>%n hinzugefügt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n removed</source>
        <translation>
            <numerusform>%n entfernt</numerusform>
            <numerusform>%n entfernt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n modified</source>
        <translation>
            <numerusform>%n geändert</numerusform>
            <numerusform>%n geändert</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n moved</source>
        <translation>
            <numerusform>%n verschoben</numerusform>
            <numerusform>%n verschoben</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n attributes only</source>
        <translation>
            <numerusform>%n nur in den Attributen</numerusform>
            <numerusform>%n nur in den Attributen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Total dirs: %n</source>
        <translation>
            <numerusform>Gesamt: %n Verzeichnis</numerusform>
            <numerusform>Gesamt: %n Verzeichnisse</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Total files: %n</source>
        <translation>
            <numerusform>Gesamt: %n Datei</numerusform>
            <numerusform>Gesamt: %n Dateien</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Shown: %1 of %n rows</source>
        <translation>
            <numerusform>Angezeigt: %1 von %n Zeile</numerusform>
            <numerusform>Angezeigt: %1 von %n Zeilen</numerusform>
        </translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Open Containing Folder</source>
        <translation>Übergeordneten Ordner öffnen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>&amp;Choose Dir.</source>
        <translation>Verzeichnis &amp;wählen</translation>
    </message>
    <message>
        <source>&amp;List Again</source>
        <translation>Erneut &amp;auflisten</translation>
    </message>
    <message>
        <source>Co&amp;mpare with Snapshot...</source>
        <translation>Mit &amp;Schnappschuss vergleichen...</translation>
    </message>
    <message>
        <source>&amp;Save As...</source>
        <translation>&amp;Speichern unter...</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>&amp;Export</source>
        <translation>E&amp;xportieren</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Format Form</source>
        <translation>&amp;Formatfenster</translation>
    </message>
    <message>
        <source>F&amp;ilter</source>
        <translation>F&amp;ilter</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>&amp;None</source>
        <translation>&amp;Keine</translation>
    </message>
    <message>
        <source>SHA-&amp;256</source>
        <translation>SHA-&amp;256</translation>
    </message>
    <message>
        <source>SHA-&amp;512</source>
        <translation>SHA-&amp;512</translation>
    </message>
    <message>
        <source>SHA-&amp;1</source>
        <translation>SHA-&amp;1</translation>
    </message>
    <message>
        <source>&amp;MD5</source>
        <translation>&amp;MD5</translation>
    </message>
    <message>
        <source>&amp;XXH128</source>
        <translation>&amp;XXH128</translation>
    </message>
    <message>
        <source>Choose Directory</source>
        <translation>Verzeichnis wählen</translation>
    </message>
    <message>
        <source>Choose a Directory to Search</source>
        <translation>Ein Verzeichnis zum Durchsuchen wählen</translation>
    </message>
    <message>
        <source>Format Form</source>
        <translation>Formatfenster</translation>
    </message>
    <message>
        <source>Show the Format Form</source>
        <translation>Das Formatfenster zeigen</translation>
    </message>
    <message>
        <source>Print List</source>
        <translation>Liste drucken</translation>
    </message>
    <message>
        <source>Print the Contents of the Search</source>
        <translation>Das Ergebnis der Suche drucken</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>Save as a comma delimited file, *.csv or text file, *.txt</source>
        <translation>Als kommagetrennte Datei (*.csv) oder Textdatei (*.txt) speichern</translation>
    </message>
    <message>
        <source>Close Application</source>
        <translation>Programm beenden</translation>
    </message>
    <message>
        <source>Close the Application</source>
        <translation>Das Programm beenden</translation>
    </message>
    <message>
        <source>&amp;Checksum</source>
        <translation>&amp;Prüfsumme</translation>
    </message>
    <message>
        <source>Choose Dir</source>
        <translation>Verzeichnis wählen</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Misc.</source>
        <translation>&amp;Sonstiges</translation>
    </message>
    <message>
        <source>The checksum of 1 file could not be made; it is listed without one:</source>
        <translation>Die Prüfsumme einer Datei konnte nicht gebildet werden; sie ist ohne Prüfsumme aufgeführt:</translation>
    </message>
    <message numerus="yes">
        <source>The checksums of %n files could not be made; they are listed without one:</source>
        <translation>
            <numerusform>Die Prüfsumme von %n Datei konnte nicht gebildet werden; sie ist ohne Prüfsumme aufgeführt:</numerusform>
            <numerusform>Die Prüfsummen von %n Dateien konnten nicht gebildet werden; sie sind ohne Prüfsumme aufgeführt:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>und %n weitere</numerusform>
            <numerusform>und %n weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>Checksum</source>
        <translation>Prüfsumme</translation>
    </message>
    <message>
        <source>changed while it was read</source>
        <translation>wurde während des Lesens geändert</translation>
    </message>
    <message>
        <source>All changes</source>
        <translation>Alle Änderungen</translation>
    </message>
    <message>
        <source>Added</source>
        <translation>Hinzugefügt</translation>
    </message>
    <message>
        <source>Removed</source>
        <translation>Entfernt</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>Moved</source>
        <translation>Verschoben</translation>
    </message>
    <message>
        <source>Attributes</source>
        <translation>Attribute</translation>
    </message>
    <message>
        <source>Show the changes of one kind</source>
        <translation>Die Änderungen einer Art zeigen</translation>
    </message>
    <message>
        <source>Sho&amp;w:</source>
        <translation>&amp;Zeigen:</translation>
    </message>
    <message>
        <source>Compare with Snapshot</source>
        <translation>Mit Schnappschuss vergleichen</translation>
    </message>
    <message>
        <source>JSON Lines (*.jsonl)</source>
        <translation>JSON Lines (*.jsonl)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Reading the snapshot, please wait...</source>
        <translation>Der Schnappschuss wird gelesen, bitte warten...</translation>
    </message>
    <message>
        <source>&amp;Cancel Compare</source>
        <translation>Vergleich &amp;abbrechen</translation>
    </message>
    <message numerus="yes">
        <source>Rows read: %n</source>
        <translation>
            <numerusform>Gelesene Zeilen: %n</numerusform>
            <numerusform>Gelesene Zeilen: %n</numerusform>
        </translation>
    </message>
    <message>
        <source>Invalid search parameters</source>
        <translation>Ungültige Suchparameter</translation>
    </message>
    <message>
        <source>Invalid</source>
        <translation>Ungültig</translation>
    </message>
    <message>
        <source>The comparison was stopped for lack of memory</source>
        <translation>Der Vergleich wurde wegen Speichermangels abgebrochen</translation>
    </message>
    <message>
        <source>Changes in %1 since %2</source>
        <translation>Änderungen in %1 seit %2</translation>
    </message>
    <message>
        <source>The picture &quot;%1&quot; is not a valid bitmap.</source>
        <translation>Das Bild „%1“ ist keine gültige Bitmap.</translation>
    </message>
    <message>
        <source>Fi&amp;lter:</source>
        <translation>Fi&amp;lter:</translation>
    </message>
    <message>
        <source>Close the filter (Esc)</source>
        <translation>Den Filter schließen (Esc)</translation>
    </message>
    <message>
        <source>Show every row again</source>
        <translation>Wieder alle Zeilen zeigen</translation>
    </message>
    <message>
        <source>Could not open %1</source>
        <translation>%1 konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 ist bereits vorhanden.
Möchten Sie die Datei ersetzen?</translation>
    </message>
    <message>
        <source>%1
The folder does not exist.
Check the folder name and try again.</source>
        <translation>%1
Der Ordner ist nicht vorhanden.
Prüfen Sie den Ordnernamen und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Comma Delimited (*.csv)</source>
        <translation>Kommagetrennt (*.csv)</translation>
    </message>
    <message>
        <source>Text Files (*.txt)</source>
        <translation>Textdateien (*.txt)</translation>
    </message>
    <message>
        <source>%1
This is not a regular file.
Choose another name and try again.</source>
        <translation>%1
Dies ist keine reguläre Datei.
Wählen Sie einen anderen Namen und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Could not write file</source>
        <translation>Die Datei konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Failure</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Clearing screen...</source>
        <translation>Anzeige wird geleert...</translation>
    </message>
    <message>
        <source>Clearing the display list of previous search</source>
        <translation>Die Anzeigeliste der letzten Suche wird geleert</translation>
    </message>
    <message>
        <source>Clearing storage list of previous search</source>
        <translation>Die gespeicherte Liste der letzten Suche wird geleert</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suche</translation>
    </message>
    <message>
        <source>The listing was stopped for lack of memory</source>
        <translation>Die Auflistung wurde wegen Speichermangels abgebrochen</translation>
    </message>
    <message>
        <source>Displaying search, please wait...</source>
        <translation>Suchergebnis wird angezeigt, bitte warten...</translation>
    </message>
    <message>
        <source>Cancel Display</source>
        <translation>Anzeige abbrechen</translation>
    </message>
    <message>
        <source> (cancelled, partial)</source>
        <translation> (abgebrochen, unvollständig)</translation>
    </message>
    <message>
        <source> (out of memory, partial)</source>
        <translation> (Speicher voll, unvollständig)</translation>
    </message>
    <message>
        <source>&amp;Reset Columns</source>
        <translation>Spalten &amp;zurücksetzen</translation>
    </message>
    <message>
        <source>Listing</source>
        <translation>Auflistung</translation>
    </message>
    <message>
        <source>&amp;Sort by</source>
        <translation>&amp;Sortieren nach</translation>
    </message>
    <message>
        <source>Clear filter</source>
        <translation>Filter leeren</translation>
    </message>
    <message>
        <source>Close filter</source>
        <translation>Filter schließen</translation>
    </message>
    <message>
        <source>%1 (ascending)</source>
        <translation>%1 (aufsteigend)</translation>
    </message>
    <message>
        <source>%1 (descending)</source>
        <translation>%1 (absteigend)</translation>
    </message>
    <message>
        <source>%1 does not exist.</source>
        <translation>%1 ist nicht vorhanden.</translation>
    </message>
    <message>
        <source>No application could open %1.</source>
        <translation>Keine Anwendung konnte %1 öffnen.</translation>
    </message>
    <message>
        <source>%1 cannot be read.</source>
        <translation>%1 kann nicht gelesen werden.</translation>
    </message>
    <message numerus="yes">
        <source>%1 bytes</source>
        <translation>
            <numerusform>%1 Byte</numerusform>
            <numerusform>%1 Bytes</numerusform>
        </translation>
    </message>
    <message>
        <source>Folder: %1 in %2, %3</source>
        <translation>Ordner: %1 in %2, %3</translation>
    </message>
    <message numerus="yes">
        <source>%n files</source>
        <translation>
            <numerusform>%n Datei</numerusform>
            <numerusform>%n Dateien</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n folders</source>
        <translation>
            <numerusform>%n Ordner</numerusform>
            <numerusform>%n Ordner</numerusform>
        </translation>
    </message>
    <message>
        <source>1 byte</source>
        <translation>1 Byte</translation>
    </message>
    <message>
        <source>1 file</source>
        <translation>1 Datei</translation>
    </message>
    <message>
        <source>1 folder</source>
        <translation>1 Ordner</translation>
    </message>
    <message>
        <source>the quote is not closed</source>
        <translation>das Anführungszeichen wird nicht geschlossen</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is followed by &lt;, &gt;, &lt;= or &gt;= and a value</source>
        <translation>auf „%1“ folgen &lt;, &gt;, &lt;= oder &gt;= und ein Wert</translation>
    </message>
    <message>
        <source>a value is missing after &quot;%1&quot;</source>
        <translation>nach „%1“ fehlt ein Wert</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a size (use a number with k, M, G or T)</source>
        <translation>„%1“ ist keine Größe (eine Zahl mit k, M, G oder T angeben)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a date or an age (use YYYY-MM-DD, YYYY-MM-DDTHH:MM, or a number with d, h or m)</source>
        <translation>„%1“ ist weder ein Datum noch ein Alter (YYYY-MM-DD, YYYY-MM-DDTHH:MM oder eine Zahl mit d, h oder m angeben)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is too large</source>
        <translation>„%1“ ist zu groß</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a type (use f, d, l, p, s, c or b)</source>
        <translation>„%1“ ist keine Dateiart (f, d, l, p, s, c oder b angeben)</translation>
    </message>
    <message>
        <source>Character %1: %2</source>
        <translation>Zeichen %1: %2</translation>
    </message>
    <message>
        <source>*.pdf, part of a name, -*.tmp size&gt;1M written&lt;30d type:l</source>
        <translation>*.pdf, ein Teil des Namens, -*.tmp size&gt;1M written&lt;30d type:l</translation>
    </message>
    <message>
        <source>Show the files for which every term holds, with their directories (F1: the terms)</source>
        <translation>Die Dateien zeigen, auf die jeder Ausdruck zutrifft, samt ihren Verzeichnissen (F1: die Ausdrücke)</translation>
    </message>
    <message>
        <source>The range %1-%2 runs backwards and holds no character; write %2-%1.</source>
        <translation>Der Bereich %1-%2 läuft rückwärts und enthält kein Zeichen; schreiben Sie %2-%1.</translation>
    </message>
    <message>
        <source>&amp;Owner</source>
        <translation>&amp;Besitzer</translation>
    </message>
    <message>
        <source>&amp;Group</source>
        <translation>&amp;Gruppe</translation>
    </message>
    <message>
        <source>&amp;Mode</source>
        <translation>&amp;Modus</translation>
    </message>
    <message>
        <source>&amp;Link Target</source>
        <translation>&amp;Linkziel</translation>
    </message>
    <message>
        <source>C&amp;olumns</source>
        <translation>Spa&amp;lten</translation>
    </message>
    <message>
        <source>Applies from the next listing on (List Again, F5)</source>
        <translation>Gilt ab der nächsten Auflistung (Erneut auflisten, F5)</translation>
    </message>
    <message>
        <source>Markdown (*.md)</source>
        <translation>Markdown (*.md)</translation>
    </message>
    <message>
        <source>HTML Page (*.html)</source>
        <translation>HTML-Seite (*.html)</translation>
    </message>
</context>
<context>
    <name>pellex::PrintPreview</name>
    <message>
        <source>Print Preview</source>
        <translation>Druckvorschau</translation>
    </message>
    <message>
        <source>Fit &amp;Width</source>
        <translation>&amp;Breite anpassen</translation>
    </message>
    <message>
        <source>Fit Pa&amp;ge</source>
        <translation>&amp;Seite anpassen</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>Ver&amp;größern</translation>
    </message>
    <message>
        <source>Zoom &amp;Out</source>
        <translation>Ver&amp;kleinern</translation>
    </message>
    <message>
        <source>First Page</source>
        <translation>Erste Seite</translation>
    </message>
    <message>
        <source>Previous Page</source>
        <translation>Vorige Seite</translation>
    </message>
    <message>
        <source>Page number</source>
        <translation>Seitenzahl</translation>
    </message>
    <message>
        <source>Next Page</source>
        <translation>Nächste Seite</translation>
    </message>
    <message>
        <source>Last Page</source>
        <translation>Letzte Seite</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>Hochformat</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>Querformat</translation>
    </message>
    <message>
        <source>More tools</source>
        <translation>Weitere Werkzeuge</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>C&amp;lose</source>
        <translation>Schl&amp;ießen</translation>
    </message>
    <message>
        <source>Finding the pages: %1%</source>
        <translation>Seiten werden ermittelt: %1 %</translation>
    </message>
    <message>
        <source>of %1</source>
        <translation>von %1</translation>
    </message>
</context>
<context>
    <name>pellex::PrintWindow</name>
    <message>
        <source>Trelm Print</source>
        <translation>Trelm Drucken</translation>
    </message>
    <message>
        <source>Print &amp;Options</source>
        <translation>Druck&amp;optionen</translation>
    </message>
    <message>
        <source>Page Amount:</source>
        <translation>Seitenanzahl:</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>Hochformat</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>Querformat</translation>
    </message>
    <message>
        <source>Printer Orientation</source>
        <translation>Ausrichtung</translation>
    </message>
    <message>
        <source>Header</source>
        <translation>Kopfzeile</translation>
    </message>
    <message>
        <source>Footer</source>
        <translation>Fußzeile</translation>
    </message>
    <message>
        <source>Use Defaults</source>
        <translation>Standardwerte</translation>
    </message>
    <message>
        <source>Column Spacing</source>
        <translation>Spaltenabstand</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>Pre&amp;view</source>
        <translation>&amp;Vorschau</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(keine)</translation>
    </message>
    <message>
        <source>no file name was given</source>
        <translation>es wurde kein Dateiname angegeben</translation>
    </message>
    <message>
        <source>the file could not be written</source>
        <translation>die Datei konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>the printer could not be opened</source>
        <translation>der Drucker konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>the print font cannot be loaded</source>
        <translation>die Druckschrift kann nicht geladen werden</translation>
    </message>
    <message>
        <source>the printer could not start a new page</source>
        <translation>der Drucker konnte keine neue Seite beginnen</translation>
    </message>
    <message>
        <source>the printer reported an error</source>
        <translation>der Drucker hat einen Fehler gemeldet</translation>
    </message>
    <message>
        <source>the document was not finished</source>
        <translation>das Dokument wurde nicht fertiggestellt</translation>
    </message>
    <message>
        <source>Could not print: %1</source>
        <translation>Drucken nicht möglich: %1</translation>
    </message>
    <message>
        <source>Failure</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>There is nothing to print</source>
        <translation>Es gibt nichts zu drucken</translation>
    </message>
    <message>
        <source>Print???</source>
        <translation>Drucken???</translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation>nicht genügend Speicher</translation>
    </message>
    <message>
        <source>Rendered: %1</source>
        <translation>Aufbereitet: %1</translation>
    </message>
    <message>
        <source>Increase spacing</source>
        <translation>Abstand vergrößern</translation>
    </message>
    <message>
        <source>Decrease spacing</source>
        <translation>Abstand verkleinern</translation>
    </message>
</context>
<context>
    <name>pellex::StatusWindow</name>
    <message>
        <source>%1 entry read</source>
        <translation>%1 Eintrag gelesen</translation>
    </message>
    <message numerus="yes">
        <source>%1 entries read</source>
        <translation>
            <numerusform>%1 Eintrag gelesen</numerusform>
            <numerusform>%1 Einträge gelesen</numerusform>
        </translation>
    </message>
    <message>
        <source>Performing search, please wait...</source>
        <translation>Suche läuft, bitte warten...</translation>
    </message>
    <message>
        <source>Writing to the file, please wait...</source>
        <translation>Datei wird geschrieben, bitte warten...</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Entries read</source>
        <translation>Gelesene Einträge</translation>
    </message>
    <message>
        <source>&amp;Cancel Search</source>
        <translation>Suche &amp;abbrechen</translation>
    </message>
    <message>
        <source>Canceling search, please wait</source>
        <translation>Suche wird abgebrochen, bitte warten</translation>
    </message>
    <message numerus="yes">
        <source>Files left: %n File: %1</source>
        <translation>
            <numerusform>Verbleibend: %n Datei   Datei: %1</numerusform>
            <numerusform>Verbleibend: %n Dateien   Datei: %1</numerusform>
        </translation>
    </message>
</context>
</TS>
