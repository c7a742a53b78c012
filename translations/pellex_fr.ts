<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>Application</name>
    <message>
        <source>An unknown error occurred.</source>
        <translation>Une erreur inconnue s’est produite.</translation>
    </message>
</context>
<context>
    <name>pellex::AboutWindow</name>
    <message>
        <source>About Trelm</source>
        <translation>À propos de Trelm</translation>
    </message>
    <message>
        <source>Trelm Pellex Ver %1</source>
        <translation>Trelm Pellex version %1</translation>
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
        <translation>Choisir...</translation>
    </message>
    <message>
        <source>Type or paste a folder</source>
        <translation>Saisir ou coller un dossier</translation>
    </message>
    <message>
        <source>&amp;Home</source>
        <translation>Dossier &amp;personnel</translation>
    </message>
    <message>
        <source>Open the home folder</source>
        <translation>Ouvrir le dossier personnel</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>Impossible d’ouvrir %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>The drive is not ready</source>
        <translation>Le lecteur n’est pas prêt</translation>
    </message>
    <message>
        <source>Not Ready</source>
        <translation>Pas prêt</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Dossiers</translation>
    </message>
    <message>
        <source>Folder path</source>
        <translation>Chemin du dossier</translation>
    </message>
</context>
<context>
    <name>pellex::FormatWindow</name>
    <message>
        <source>&amp;Include Sub-Directories</source>
        <translation>&amp;Inclure les sous-dossiers</translation>
    </message>
    <message>
        <source>&amp;Full Path Name</source>
        <translation>&amp;Chemin complet</translation>
    </message>
    <message>
        <source>Show &amp;System Files</source>
        <translation>Afficher les fichiers &amp;système</translation>
    </message>
    <message>
        <source>Show &amp;Hidden Files</source>
        <translation>Afficher les fichiers &amp;masqués</translation>
    </message>
    <message>
        <source>Show &amp;Archived Files</source>
        <translation>Afficher les fichiers &amp;archivés</translation>
    </message>
    <message>
        <source>Show File &amp;Type</source>
        <translation>Afficher le &amp;type de fichier</translation>
    </message>
    <message>
        <source>File C&amp;reation Time</source>
        <translation>Date de c&amp;réation</translation>
    </message>
    <message>
        <source>&amp;Last Access</source>
        <translation>Dernier a&amp;ccès</translation>
    </message>
    <message>
        <source>&amp;Written Last</source>
        <translation>Dernière &amp;écriture</translation>
    </message>
    <message>
        <source>File Size &amp;KB/MB</source>
        <translation>Taille en &amp;Ko/Mo</translation>
    </message>
    <message>
        <source>File Size &amp;Bytes</source>
        <translation>Taille en &amp;octets</translation>
    </message>
    <message>
        <source>Sub T&amp;otals</source>
        <translation>Sous-t&amp;otaux</translation>
    </message>
    <message>
        <source>Show Militar&amp;y Time</source>
        <translation>Heure sur &amp;24 heures</translation>
    </message>
    <message>
        <source>Show &amp;Day Name</source>
        <translation>Afficher le &amp;jour</translation>
    </message>
    <message>
        <source>Show &amp;Month Name ex. 2 Feb 99</source>
        <translation>Afficher le &amp;mois, p. ex. 2 Feb 99</translation>
    </message>
    <message>
        <source>File Options</source>
        <translation>Options des fichiers</translation>
    </message>
    <message>
        <source>File Times</source>
        <translation>Dates des fichiers</translation>
    </message>
    <message>
        <source>File Sizes</source>
        <translation>Tailles des fichiers</translation>
    </message>
    <message>
        <source>File Formatting</source>
        <translation>Mise en forme</translation>
    </message>
    <message>
        <source>Trelm Format</source>
        <translation>Trelm Format</translation>
    </message>
    <message>
        <source>Choose the format that best suits your needs.</source>
        <translation>Choisissez le format qui vous convient le mieux.</translation>
    </message>
    <message>
        <source>This is for the output</source>
        <translation>Ceci concerne la sortie</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>Fold&amp;er Totals</source>
        <translation>Totaux par &amp;dossier</translation>
    </message>
</context>
<context>
    <name>pellex::HelpWindow</name>
    <message>
        <source>Trelm Help</source>
        <translation>Aide de Trelm</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Help file, %1, could not be found.</source>
        <translation>Le fichier d’aide %1 est introuvable.</translation>
    </message>
    <message>
        <source>Reinstall program again</source>
        <translation>Réinstallez le programme</translation>
    </message>
    <message>
        <source>Help text</source>
        <translation>Texte d’aide</translation>
    </message>
</context>
<context>
    <name>pellex::ListingModel</name>
    <message>
        <source>Path/File</source>
        <translation>Chemin/Fichier</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Création</translation>
    </message>
    <message>
        <source>Last Access</source>
        <translation>Dernier accès</translation>
    </message>
    <message>
        <source>Written Last</source>
        <translation>Dernière écriture</translation>
    </message>
    <message>
        <source>Attributes</source>
        <translation>Attributs</translation>
    </message>
    <message>
        <source>Size KB/MB</source>
        <translation>Taille Ko/Mo</translation>
    </message>
    <message>
        <source>Size Bytes</source>
        <translation>Taille en octets</translation>
    </message>
    <message>
        <source>Checksum</source>
        <translation>Somme de contrôle</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Owner</source>
        <translation>Propriétaire</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Groupe</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Link Target</source>
        <translation>Cible du lien</translation>
    </message>
</context>
<context>
    <name>pellex::MainWindow</name>
    <message numerus="yes">
        <source>%n added</source>
        <translation>
            <numerusform>%n ajouté</numerusform>
            <numerusform>%n ajoutés</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n removed</source>
        <translation>
            <numerusform>%n supprimé</numerusform>
            <numerusform>%n supprimés</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n modified</source>
        <translation>
            <numerusform>%n modifié</numerusform>
            <numerusform>%n modifiés</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n moved</source>
        <translation>
            <numerusform>%n déplacé</numerusform>
            <numerusform>%n déplacés</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n attributes only</source>
        <translation>
            <numerusform>%n par les attributs seuls</numerusform>
            <numerusform>%n par les attributs seuls</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Total dirs: %n</source>
        <translation>
            <numerusform>Total&#xa0;: %n dossier</numerusform>
            <numerusform>Total&#xa0;: %n dossiers</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Total files: %n</source>
        <translation>
            <numerusform>Total&#xa0;: %n fichier</numerusform>
            <numerusform>Total&#xa0;: %n fichiers</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Shown: %1 of %n rows</source>
        <translation>
            <numerusform>Affichées&#xa0;: %1 sur %n ligne</numerusform>
            <numerusform>Affichées&#xa0;: %1 sur %n lignes</numerusform>
        </translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Open Containing Folder</source>
        <translation>Ouvrir le dossier parent</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>&amp;Choose Dir.</source>
        <translation>&amp;Choisir un dossier</translation>
    </message>
    <message>
        <source>&amp;List Again</source>
        <translation>&amp;Lister à nouveau</translation>
    </message>
    <message>
        <source>Co&amp;mpare with Snapshot...</source>
        <translation>Co&amp;mparer avec un instantané...</translation>
    </message>
    <message>
        <source>&amp;Save As...</source>
        <translation>&amp;Enregistrer sous...</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Imprimer</translation>
    </message>
    <message>
        <source>&amp;Export</source>
        <translation>E&amp;xporter</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Format Form</source>
        <translation>&amp;Fenêtre de format</translation>
    </message>
    <message>
        <source>F&amp;ilter</source>
        <translation>F&amp;iltre</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>À &amp;propos</translation>
    </message>
    <message>
        <source>&amp;None</source>
        <translation>&amp;Aucune</translation>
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
        <translation>Choisir un dossier</translation>
    </message>
    <message>
        <source>Choose a Directory to Search</source>
        <translation>Choisir le dossier à parcourir</translation>
    </message>
    <message>
        <source>Format Form</source>
        <translation>Fenêtre de format</translation>
    </message>
    <message>
        <source>Show the Format Form</source>
        <translation>Afficher la fenêtre de format</translation>
    </message>
    <message>
        <source>Print List</source>
        <translation>Imprimer la liste</translation>
    </message>
    <message>
        <source>Print the Contents of the Search</source>
        <translation>Imprimer le résultat de la recherche</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Enregistrer sous</translation>
    </message>
    <message>
        <source>Save as a comma delimited file, *.csv or text file, *.txt</source>
        <translation>Enregistrer en fichier délimité par des virgules (*.csv) ou en fichier texte (*.txt)</translation>
    </message>
    <message>
        <source>Close Application</source>
        <translation>Quitter le programme</translation>
    </message>
    <message>
        <source>Close the Application</source>
        <translation>Quitter le programme</translation>
    </message>
    <message>
        <source>&amp;Checksum</source>
        <translation>&amp;Somme de contrôle</translation>
    </message>
    <message>
        <source>Choose Dir</source>
        <translation>Choisir un dossier</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exporter</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Misc.</source>
        <translation>&amp;Divers</translation>
    </message>
    <message>
        <source>The checksum of 1 file could not be made; it is listed without one:</source>
        <translation>La somme de contrôle d’un fichier n’a pas pu être calculée&#xa0;; il figure sans somme&#xa0;:</translation>
    </message>
    <message numerus="yes">
        <source>The checksums of %n files could not be made; they are listed without one:</source>
        <translation>
            <numerusform>La somme de contrôle de %n fichier n’a pas pu être calculée&#xa0;; il figure sans somme&#xa0;:</numerusform>
            <numerusform>Les sommes de contrôle de %n fichiers n’ont pas pu être calculées&#xa0;; ils figurent sans somme&#xa0;:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>et %n autre</numerusform>
            <numerusform>et %n autres</numerusform>
        </translation>
    </message>
    <message>
        <source>Checksum</source>
        <translation>Somme de contrôle</translation>
    </message>
    <message>
        <source>changed while it was read</source>
        <translation>modifié pendant la lecture</translation>
    </message>
    <message>
        <source>All changes</source>
        <translation>Toutes les modifications</translation>
    </message>
    <message>
        <source>Added</source>
        <translation>Ajoutés</translation>
    </message>
    <message>
        <source>Removed</source>
        <translation>Supprimés</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Modifiés</translation>
    </message>
    <message>
        <source>Moved</source>
        <translation>Déplacés</translation>
    </message>
    <message>
        <source>Attributes</source>
        <translation>Attributs</translation>
    </message>
    <message>
        <source>Show the changes of one kind</source>
        <translation>Afficher les modifications d’un seul type</translation>
    </message>
    <message>
        <source>Sho&amp;w:</source>
        <translation>Affic&amp;her&#xa0;:</translation>
    </message>
    <message>
        <source>Compare with Snapshot</source>
        <translation>Comparer avec un instantané</translation>
    </message>
    <message>
        <source>JSON Lines (*.jsonl)</source>
        <translation>JSON Lines (*.jsonl)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Reading the snapshot, please wait...</source>
        <translation>Lecture de l’instantané, veuillez patienter...</translation>
    </message>
    <message>
        <source>&amp;Cancel Compare</source>
        <translation>&amp;Annuler la comparaison</translation>
    </message>
    <message numerus="yes">
        <source>Rows read: %n</source>
        <translation>
            <numerusform>Ligne lue&#xa0;: %n</numerusform>
            <numerusform>Lignes lues&#xa0;: %n</numerusform>
        </translation>
    </message>
    <message>
        <source>Invalid search parameters</source>
        <translation>Paramètres de recherche non valides</translation>
    </message>
    <message>
        <source>Invalid</source>
        <translation>Non valide</translation>
    </message>
    <message>
        <source>The comparison was stopped for lack of memory</source>
        <translation>La comparaison a été arrêtée faute de mémoire</translation>
    </message>
    <message>
        <source>Changes in %1 since %2</source>
        <translation>Modifications dans %1 depuis %2</translation>
    </message>
    <message>
        <source>The picture &quot;%1&quot; is not a valid bitmap.</source>
        <translation>L’image «&#xa0;%1&#xa0;» n’est pas un bitmap valide.</translation>
    </message>
    <message>
        <source>Fi&amp;lter:</source>
        <translation>Fi&amp;ltre&#xa0;:</translation>
    </message>
    <message>
        <source>Close the filter (Esc)</source>
        <translation>Fermer le filtre (Échap)</translation>
    </message>
    <message>
        <source>Show every row again</source>
        <translation>Afficher de nouveau toutes les lignes</translation>
    </message>
    <message>
        <source>Could not open %1</source>
        <translation>Impossible d’ouvrir %1</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existe déjà.
Voulez-vous le remplacer&#xa0;?</translation>
    </message>
    <message>
        <source>%1
The folder does not exist.
Check the folder name and try again.</source>
        <translation>%1
Le dossier n’existe pas.
Vérifiez le nom du dossier et réessayez.</translation>
    </message>
    <message>
        <source>Comma Delimited (*.csv)</source>
        <translation>Délimité par des virgules (*.csv)</translation>
    </message>
    <message>
        <source>Text Files (*.txt)</source>
        <translation>Fichiers texte (*.txt)</translation>
    </message>
    <message>
        <source>%1
This is not a regular file.
Choose another name and try again.</source>
        <translation>%1
Ce n’est pas un fichier ordinaire.
Choisissez un autre nom et réessayez.</translation>
    </message>
    <message>
        <source>Could not write file</source>
        <translation>Impossible d’écrire le fichier</translation>
    </message>
    <message>
        <source>Failure</source>
        <translation>Échec</translation>
    </message>
    <message>
        <source>Clearing screen...</source>
        <translation>Effacement de l’affichage...</translation>
    </message>
    <message>
        <source>Clearing the display list of previous search</source>
        <translation>Effacement de la liste affichée de la recherche précédente</translation>
    </message>
    <message>
        <source>Clearing storage list of previous search</source>
        <translation>Effacement de la liste en mémoire de la recherche précédente</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Recherche</translation>
    </message>
    <message>
        <source>The listing was stopped for lack of memory</source>
        <translation>Le listage a été arrêté faute de mémoire</translation>
    </message>
    <message>
        <source>Displaying search, please wait...</source>
        <translation>Affichage de la recherche, veuillez patienter...</translation>
    </message>
    <message>
        <source>Cancel Display</source>
        <translation>Annuler l’affichage</translation>
    </message>
    <message>
        <source> (cancelled, partial)</source>
        <translation> (annulé, partiel)</translation>
    </message>
    <message>
        <source> (out of memory, partial)</source>
        <translation> (mémoire épuisée, partiel)</translation>
    </message>
    <message>
        <source>&amp;Reset Columns</source>
        <translation>&amp;Rétablir les colonnes</translation>
    </message>
    <message>
        <source>Listing</source>
        <translation>Liste</translation>
    </message>
    <message>
        <source>&amp;Sort by</source>
        <translation>&amp;Trier par</translation>
    </message>
    <message>
        <source>Clear filter</source>
        <translation>Effacer le filtre</translation>
    </message>
    <message>
        <source>Close filter</source>
        <translation>Fermer le filtre</translation>
    </message>
    <message>
        <source>%1 (ascending)</source>
        <translation>%1 (croissant)</translation>
    </message>
    <message>
        <source>%1 (descending)</source>
        <translation>%1 (décroissant)</translation>
    </message>
    <message>
        <source>%1 does not exist.</source>
        <translation>%1 n’existe pas.</translation>
    </message>
    <message>
        <source>No application could open %1.</source>
        <translation>Aucune application n’a pu ouvrir %1.</translation>
    </message>
    <message>
        <source>%1 cannot be read.</source>
        <translation>%1 ne peut pas être lu.</translation>
    </message>
    <message numerus="yes">
        <source>%1 bytes</source>
        <translation>
            <numerusform>%1 octet</numerusform>
            <numerusform>%1 octets</numerusform>
        </translation>
    </message>
    <message>
        <source>Folder: %1 in %2, %3</source>
        <translation>Dossier&#xa0;: %1 dans %2, %3</translation>
    </message>
    <message numerus="yes">
        <source>%n files</source>
        <translation>
            <numerusform>%n fichier</numerusform>
            <numerusform>%n fichiers</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n folders</source>
        <translation>
            <numerusform>%n dossier</numerusform>
            <numerusform>%n dossiers</numerusform>
        </translation>
    </message>
    <message>
        <source>1 byte</source>
        <translation>1 octet</translation>
    </message>
    <message>
        <source>1 file</source>
        <translation>1 fichier</translation>
    </message>
    <message>
        <source>1 folder</source>
        <translation>1 dossier</translation>
    </message>
    <message>
        <source>the quote is not closed</source>
        <translation>le guillemet n’est pas fermé</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is followed by &lt;, &gt;, &lt;= or &gt;= and a value</source>
        <translation>«&#xa0;%1&#xa0;» est suivi de &lt;, &gt;, &lt;= ou &gt;= et d’une valeur</translation>
    </message>
    <message>
        <source>a value is missing after &quot;%1&quot;</source>
        <translation>il manque une valeur après «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a size (use a number with k, M, G or T)</source>
        <translation>«&#xa0;%1&#xa0;» n’est pas une taille (utilisez un nombre avec k, M, G ou T)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a date or an age (use YYYY-MM-DD, YYYY-MM-DDTHH:MM, or a number with d, h or m)</source>
        <translation>«&#xa0;%1&#xa0;» n’est ni une date ni un âge (utilisez YYYY-MM-DD, YYYY-MM-DDTHH:MM ou un nombre avec d, h ou m)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is too large</source>
        <translation>«&#xa0;%1&#xa0;» est trop grand</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a type (use f, d, l, p, s, c or b)</source>
        <translation>«&#xa0;%1&#xa0;» n’est pas un type de fichier (utilisez f, d, l, p, s, c ou b)</translation>
    </message>
    <message>
        <source>Character %1: %2</source>
        <translation>Caractère %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>*.pdf, part of a name, -*.tmp size&gt;1M written&lt;30d type:l</source>
        <translation>*.pdf, une partie du nom, -*.tmp size&gt;1M written&lt;30d type:l</translation>
    </message>
    <message>
        <source>Show the files for which every term holds, with their directories (F1: the terms)</source>
        <translation>Afficher les fichiers qui remplissent chaque terme, avec leurs dossiers (F1&#xa0;: les termes)</translation>
    </message>
    <message>
        <source>The range %1-%2 runs backwards and holds no character; write %2-%1.</source>
        <translation>La plage %1-%2 va à rebours et ne contient aucun caractère&#xa0;; écrivez %2-%1.</translation>
    </message>
    <message>
        <source>&amp;Owner</source>
        <translation>&amp;Propriétaire</translation>
    </message>
    <message>
        <source>&amp;Group</source>
        <translation>&amp;Groupe</translation>
    </message>
    <message>
        <source>&amp;Mode</source>
        <translation>&amp;Mode</translation>
    </message>
    <message>
        <source>&amp;Link Target</source>
        <translation>&amp;Cible du lien</translation>
    </message>
    <message>
        <source>C&amp;olumns</source>
        <translation>&amp;Colonnes</translation>
    </message>
    <message>
        <source>Applies from the next listing on (List Again, F5)</source>
        <translation>S’applique à partir de la prochaine liste (Lister à nouveau, F5)</translation>
    </message>
    <message>
        <source>Markdown (*.md)</source>
        <translation>Markdown (*.md)</translation>
    </message>
    <message>
        <source>HTML Page (*.html)</source>
        <translation>Page HTML (*.html)</translation>
    </message>
</context>
<context>
    <name>pellex::PrintPreview</name>
    <message>
        <source>Print Preview</source>
        <translation>Aperçu avant impression</translation>
    </message>
    <message>
        <source>Fit &amp;Width</source>
        <translation>Pleine &amp;largeur</translation>
    </message>
    <message>
        <source>Fit Pa&amp;ge</source>
        <translation>Page &amp;entière</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>Zoom a&amp;vant</translation>
    </message>
    <message>
        <source>Zoom &amp;Out</source>
        <translation>Zoom a&amp;rrière</translation>
    </message>
    <message>
        <source>First Page</source>
        <translation>Première page</translation>
    </message>
    <message>
        <source>Previous Page</source>
        <translation>Page précédente</translation>
    </message>
    <message>
        <source>Page number</source>
        <translation>Numéro de page</translation>
    </message>
    <message>
        <source>Next Page</source>
        <translation>Page suivante</translation>
    </message>
    <message>
        <source>Last Page</source>
        <translation>Dernière page</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>Portrait</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>Paysage</translation>
    </message>
    <message>
        <source>More tools</source>
        <translation>Autres outils</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Imprimer</translation>
    </message>
    <message>
        <source>C&amp;lose</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>Finding the pages: %1%</source>
        <translation>Recherche des pages : %1 %</translation>
    </message>
    <message>
        <source>of %1</source>
        <translation>sur %1</translation>
    </message>
</context>
<context>
    <name>pellex::PrintWindow</name>
    <message>
        <source>Trelm Print</source>
        <translation>Trelm Impression</translation>
    </message>
    <message>
        <source>Print &amp;Options</source>
        <translation>&amp;Options d’impression</translation>
    </message>
    <message>
        <source>Page Amount:</source>
        <translation>Nombre de pages&#xa0;:</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>Portrait</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>Paysage</translation>
    </message>
    <message>
        <source>Printer Orientation</source>
        <translation>Orientation</translation>
    </message>
    <message>
        <source>Header</source>
        <translation>En-tête</translation>
    </message>
    <message>
        <source>Footer</source>
        <translation>Pied de page</translation>
    </message>
    <message>
        <source>Use Defaults</source>
        <translation>Valeurs par défaut</translation>
    </message>
    <message>
        <source>Column Spacing</source>
        <translation>Espacement des colonnes</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Imprimer</translation>
    </message>
    <message>
        <source>Pre&amp;view</source>
        <translation>&amp;Aperçu</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>A&amp;nnuler</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>Ai&amp;de</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(aucun)</translation>
    </message>
    <message>
        <source>no file name was given</source>
        <translation>aucun nom de fichier n’a été donné</translation>
    </message>
    <message>
        <source>the file could not be written</source>
        <translation>le fichier n’a pas pu être écrit</translation>
    </message>
    <message>
        <source>the printer could not be opened</source>
        <translation>l’imprimante n’a pas pu être ouverte</translation>
    </message>
    <message>
        <source>the print font cannot be loaded</source>
        <translation>la police d’impression ne peut pas être chargée</translation>
    </message>
    <message>
        <source>the printer could not start a new page</source>
        <translation>l’imprimante n’a pas pu commencer une nouvelle page</translation>
    </message>
    <message>
        <source>the printer reported an error</source>
        <translation>l’imprimante a signalé une erreur</translation>
    </message>
    <message>
        <source>the document was not finished</source>
        <translation>le document n’a pas été terminé</translation>
    </message>
    <message>
        <source>Could not print: %1</source>
        <translation>Impossible d’imprimer&#xa0;: %1</translation>
    </message>
    <message>
        <source>Failure</source>
        <translation>Échec</translation>
    </message>
    <message>
        <source>There is nothing to print</source>
        <translation>Il n’y a rien à imprimer</translation>
    </message>
    <message>
        <source>Print???</source>
        <translation>Imprimer&#xa0;???</translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation>mémoire insuffisante</translation>
    </message>
    <message>
        <source>Rendered: %1</source>
        <translation>Rendu&#xa0;: %1</translation>
    </message>
    <message>
        <source>Increase spacing</source>
        <translation>Augmenter l’espacement</translation>
    </message>
    <message>
        <source>Decrease spacing</source>
        <translation>Réduire l’espacement</translation>
    </message>
</context>
<context>
    <name>pellex::StatusWindow</name>
    <message>
        <source>%1 entry read</source>
        <translation>%1 entrée lue</translation>
    </message>
    <message numerus="yes">
        <source>%1 entries read</source>
        <translation>
            <numerusform>%1 entrée lue</numerusform>
            <numerusform>%1 entrées lues</numerusform>
        </translation>
    </message>
    <message>
        <source>Performing search, please wait...</source>
        <translation>Recherche en cours, veuillez patienter...</translation>
    </message>
    <message>
        <source>Writing to the file, please wait...</source>
        <translation>Écriture du fichier, veuillez patienter...</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Entries read</source>
        <translation>Entrées lues</translation>
    </message>
    <message>
        <source>&amp;Cancel Search</source>
        <translation>&amp;Annuler la recherche</translation>
    </message>
    <message>
        <source>Canceling search, please wait</source>
        <translation>Annulation de la recherche, veuillez patienter</translation>
    </message>
    <message numerus="yes">
        <source>Files left: %n File: %1</source>
        <translation>
            <numerusform>Reste&#xa0;: %n fichier   Fichier&#xa0;: %1</numerusform>
            <numerusform>Restent&#xa0;: %n fichiers   Fichier&#xa0;: %1</numerusform>
        </translation>
    </message>
</context>
</TS>
