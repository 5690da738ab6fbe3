<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AboutSections</name>
    <message>
        <source>What is Steganography?</source>
        <translation>Was ist Steganografie?</translation>
    </message>
    <message>
        <source>Steganography is the art of hiding information inside other data so that the very existence of the message is concealed. Unlike encryption, which makes data unreadable, steganography makes it invisible.</source>
        <translation>Steganografie ist die Kunst, Informationen so in anderen Daten zu verstecken, dass schon die Existenz der Nachricht verborgen bleibt. Anders als Verschlüsselung, die Daten unlesbar macht, macht Steganografie sie unsichtbar.</translation>
    </message>
    <message>
        <source>Supported Methods</source>
        <translation>Unterstützte Verfahren</translation>
    </message>
    <message>
        <source>IMAGE (PNG, BMP, TIFF, GIF, WEBP)
  → LSB (Least Significant Bit) encoding in RGB channels.
  → 1 bit per channel = 3 bits per pixel. Visually imperceptible.
  → JPEG carriers are auto-converted to PNG (lossless required).

AUDIO (WAV)
  → LSB encoding in raw audio samples (8-bit or 16-bit PCM).
  → Inaudible difference in playback.

TEXT (TXT, MD, HTML, CSV, JSON, code files…)
  → Zero-width Unicode characters (U+200C / U+200D) injected
    after first character. Invisible in most viewers/editors.

BINARY (any other file)
  → Message appended after EOF with a magic marker.
  → File remains fully functional for its original purpose.</source>
        <translation>BILD (PNG, BMP, TIFF, GIF, WEBP)
  → LSB-Kodierung (niederwertigstes Bit) in den RGB-Kanälen.
  → 1 Bit pro Kanal = 3 Bit pro Pixel. Mit bloßem Auge nicht erkennbar.
  → JPEG-Trägerdateien werden automatisch in PNG umgewandelt (verlustfrei nötig).

AUDIO (WAV)
  → LSB-Kodierung in den rohen Audio-Samples (8-Bit- oder 16-Bit-PCM).
  → Bei der Wiedergabe kein hörbarer Unterschied.

TEXT (TXT, MD, HTML, CSV, JSON, Quelltextdateien …)
  → Unicode-Zeichen ohne Breite (U+200C / U+200D), eingefügt
    nach dem ersten Zeichen. In den meisten Anzeigen und Editoren unsichtbar.

BINÄR (jede andere Datei)
  → Nachricht mit einer Kennmarke hinter dem Dateiende angehängt.
  → Die Datei bleibt für ihren ursprünglichen Zweck voll nutzbar.</translation>
    </message>
    <message>
        <source>Capacity Guide</source>
        <translation>Kapazität im Überblick</translation>
    </message>
    <message>
        <source>A 1920×1080 PNG holds ≈ 777 KB of hidden text.
A 44100 Hz, 16-bit, 1-min WAV holds ≈ 330 KB.
Text and binary files have essentially unlimited capacity.</source>
        <translation>Ein PNG mit 1920×1080 Pixeln fasst ≈ 777 KB versteckten Text.
Eine WAV-Datei mit 44100 Hz, 16 Bit und 1 Minute Länge fasst ≈ 330 KB.
Text- und Binärdateien haben praktisch unbegrenzte Kapazität.</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>Tipps</translation>
    </message>
    <message>
        <source>• Always distribute the OUTPUT file, never the carrier.
• Lossless formats (PNG, WAV, BMP) are safest for LSB.
• Re-encoding or recompressing a steg image DESTROYS the message.
• For maximum deniability, keep message short relative to file size.
• Binary append survives most file operations but is detectable
  by a hex editor — use image/audio LSB for covert operations.</source>
        <translation>• Geben Sie immer die AUSGABEDATEI weiter, nie die Trägerdatei.
• Verlustfreie Formate (PNG, WAV, BMP) sind für LSB am sichersten.
• Erneutes Kodieren oder Komprimieren eines Steg-Bildes ZERSTÖRT die Nachricht.
• Für größtmögliche Abstreitbarkeit die Nachricht im Verhältnis zur Dateigröße kurz halten.
• Das binäre Anhängen übersteht die meisten Dateioperationen, ist aber
  mit einem Hex-Editor erkennbar — für verdeckten Einsatz Bild- oder Audio-LSB verwenden.</translation>
    </message>
</context>
<context>
    <name>DecodeTab</name>
    <message>
        <source>Steg File  (contains hidden message)</source>
        <translation>Steg-Datei  (enthält eine versteckte Nachricht)</translation>
    </message>
    <message>
        <source>Select file that contains a hidden message…</source>
        <translation>Datei mit versteckter Nachricht auswählen…</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Method: —</source>
        <translation>Verfahren: —</translation>
    </message>
    <message>
        <source>🔍  DECODE MESSAGE</source>
        <translation>🔍  NACHRICHT AUSLESEN</translation>
    </message>
    <message>
        <source>Extracted Message</source>
        <translation>Ausgelesene Nachricht</translation>
    </message>
    <message>
        <source>Decoded message will appear here…</source>
        <translation>Die ausgelesene Nachricht erscheint hier…</translation>
    </message>
    <message>
        <source>Copy to Clipboard</source>
        <translation>In die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Image LSB (RGB channels)</source>
        <translation>Bild-LSB (RGB-Kanäle)</translation>
    </message>
    <message>
        <source>Audio LSB (WAV samples)</source>
        <translation>Audio-LSB (WAV-Samples)</translation>
    </message>
    <message>
        <source>Zero-width Unicode injection</source>
        <translation>Einfügen von Unicode-Zeichen ohne Breite</translation>
    </message>
    <message>
        <source>EOF binary append</source>
        <translation>Binäres Anhängen ans Dateiende</translation>
    </message>
    <message>
        <source>Method: %1</source>
        <translation>Verfahren: %1</translation>
    </message>
    <message>
        <source>⚠  Please select a steg file.</source>
        <translation>⚠  Bitte wählen Sie eine Steg-Datei aus.</translation>
    </message>
    <message>
        <source>⚠  File not found.</source>
        <translation>⚠  Datei nicht gefunden.</translation>
    </message>
    <message>
        <source>✔  Message decoded (%1 chars)</source>
        <translation>✔  Nachricht ausgelesen (%1 Zeichen)</translation>
    </message>
    <message>
        <source>Decode Failed</source>
        <translation>Auslesen fehlgeschlagen</translation>
    </message>
    <message>
        <source>✔  Copied to clipboard.</source>
        <translation>✔  In die Zwischenablage kopiert.</translation>
    </message>
    <message>
        <source>Steg file</source>
        <translation>Steg-Datei</translation>
    </message>
    <message>
        <source>Path of the file that contains a hidden message</source>
        <translation>Pfad der Datei, die eine versteckte Nachricht enthält</translation>
    </message>
    <message>
        <source>Choose the steg file</source>
        <translation>Steg-Datei auswählen</translation>
    </message>
    <message>
        <source>Opens a file dialog to choose the steg file</source>
        <translation>Öffnet einen Dateidialog zur Auswahl der Steg-Datei</translation>
    </message>
    <message>
        <source>Decoding progress</source>
        <translation>Fortschritt beim Auslesen</translation>
    </message>
    <message>
        <source>How far reading the hidden message has got</source>
        <translation>Wie weit das Auslesen der versteckten Nachricht fortgeschritten ist</translation>
    </message>
    <message>
        <source>Decode message</source>
        <translation>Nachricht auslesen</translation>
    </message>
    <message>
        <source>Reads the hidden message from the steg file</source>
        <translation>Liest die versteckte Nachricht aus der Steg-Datei</translation>
    </message>
    <message>
        <source>Extracted message</source>
        <translation>Ausgelesene Nachricht</translation>
    </message>
    <message>
        <source>The hidden message read from the steg file; it cannot be edited</source>
        <translation>Die aus der Steg-Datei gelesene versteckte Nachricht; sie kann nicht bearbeitet werden</translation>
    </message>
    <message>
        <source>Copies the extracted message to the clipboard</source>
        <translation>Kopiert die ausgelesene Nachricht in die Zwischenablage</translation>
    </message>
    <message>
        <source>Empties the extracted message</source>
        <translation>Leert das Feld mit der ausgelesenen Nachricht</translation>
    </message>
    <message>
        <source>⚠  The hidden message is protected: type its passphrase and decode again.</source>
        <translation>⚠  Die versteckte Nachricht ist geschützt: Passphrase eingeben und erneut entschlüsseln.</translation>
    </message>
    <message>
        <source>🔍  Looking for a hidden message…</source>
        <translation>🔍  Suche nach einer versteckten Nachricht…</translation>
    </message>
    <message>
        <source>✔  No hidden message found.</source>
        <translation>✔  Keine versteckte Nachricht gefunden.</translation>
    </message>
    <message>
        <source>Save message…</source>
        <translation>Nachricht speichern…</translation>
    </message>
    <message>
        <source>Writes the whole extracted message to a file</source>
        <translation>Schreibt die ganze gefundene Nachricht in eine Datei</translation>
    </message>
    <message>
        <source>ℹ  The message is %1 characters long: the first %2 are shown. Save message… writes it whole.</source>
        <translation>ℹ  Die Nachricht ist %1 Zeichen lang: die ersten %2 werden gezeigt. „Nachricht speichern…“ schreibt sie ganz.</translation>
    </message>
    <message>
        <source>Save Message</source>
        <translation>Nachricht speichern</translation>
    </message>
    <message>
        <source>Save Failed</source>
        <translation>Speichern fehlgeschlagen</translation>
    </message>
    <message>
        <source>✔  Message saved to %1</source>
        <translation>✔  Nachricht gespeichert unter %1</translation>
    </message>
</context>
<context>
    <name>EncodeTab</name>
    <message>
        <source>Carrier File  (the host)</source>
        <translation>Trägerdatei  (der Wirt)</translation>
    </message>
    <message>
        <source>Select file to hide message in…</source>
        <translation>Datei auswählen, in der die Nachricht versteckt wird…</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Capacity: —</source>
        <translation>Kapazität: —</translation>
    </message>
    <message>
        <source>Method: —</source>
        <translation>Verfahren: —</translation>
    </message>
    <message>
        <source>Secret Message</source>
        <translation>Geheime Nachricht</translation>
    </message>
    <message>
        <source>Type your secret message here…</source>
        <translation>Geben Sie hier Ihre geheime Nachricht ein…</translation>
    </message>
    <message>
        <source>%1 chars / %2 bytes</source>
        <translation>%1 Zeichen / %2 Bytes</translation>
    </message>
    <message>
        <source>Output File</source>
        <translation>Ausgabedatei</translation>
    </message>
    <message>
        <source>Where to save the steg file…</source>
        <translation>Speicherort der Steg-Datei…</translation>
    </message>
    <message>
        <source>⚡  ENCODE MESSAGE</source>
        <translation>⚡  NACHRICHT VERSTECKEN</translation>
    </message>
    <message>
        <source>IMAGE LSB</source>
        <translation>BILD-LSB</translation>
    </message>
    <message>
        <source>AUDIO LSB</source>
        <translation>AUDIO-LSB</translation>
    </message>
    <message>
        <source>Zero-width Unicode</source>
        <translation>Unicode-Zeichen ohne Breite</translation>
    </message>
    <message>
        <source>EOF binary append</source>
        <translation>Binäres Anhängen ans Dateiende</translation>
    </message>
    <message>
        <source>Capacity: %1</source>
        <translation>Kapazität: %1</translation>
    </message>
    <message>
        <source>Method: %1</source>
        <translation>Verfahren: %1</translation>
    </message>
    <message>
        <source>⚠  Please select a carrier file.</source>
        <translation>⚠  Bitte wählen Sie eine Trägerdatei aus.</translation>
    </message>
    <message>
        <source>⚠  Carrier file not found.</source>
        <translation>⚠  Trägerdatei nicht gefunden.</translation>
    </message>
    <message>
        <source>⚠  Message is empty.</source>
        <translation>⚠  Die Nachricht ist leer.</translation>
    </message>
    <message>
        <source>⚠  Please specify an output path.</source>
        <translation>⚠  Bitte geben Sie einen Ausgabepfad an.</translation>
    </message>
    <message>
        <source>✔  Encoded successfully → %1</source>
        <translation>✔  Erfolgreich versteckt → %1</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <source>Message hidden successfully!

Output: %1</source>
        <translation>Die Nachricht wurde erfolgreich versteckt!

Ausgabe: %1</translation>
    </message>
    <message>
        <source>✖  Encode failed: %1</source>
        <translation>✖  Verstecken fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Encode Failed</source>
        <translation>Verstecken fehlgeschlagen</translation>
    </message>
    <message>
        <source>Carrier file</source>
        <translation>Trägerdatei</translation>
    </message>
    <message>
        <source>Path of the file the message is hidden in</source>
        <translation>Pfad der Datei, in der die Nachricht versteckt wird</translation>
    </message>
    <message>
        <source>Choose the carrier file</source>
        <translation>Trägerdatei auswählen</translation>
    </message>
    <message>
        <source>Opens a file dialog to choose the carrier file</source>
        <translation>Öffnet einen Dateidialog zur Auswahl der Trägerdatei</translation>
    </message>
    <message>
        <source>Secret message</source>
        <translation>Geheime Nachricht</translation>
    </message>
    <message>
        <source>The text to hide in the carrier file</source>
        <translation>Der Text, der in der Trägerdatei versteckt wird</translation>
    </message>
    <message>
        <source>Output file</source>
        <translation>Ausgabedatei</translation>
    </message>
    <message>
        <source>Path where the file with the hidden message is saved</source>
        <translation>Pfad, unter dem die Datei mit der versteckten Nachricht gespeichert wird</translation>
    </message>
    <message>
        <source>Choose the output file</source>
        <translation>Ausgabedatei auswählen</translation>
    </message>
    <message>
        <source>Opens a file dialog to choose where the output file is saved</source>
        <translation>Öffnet einen Dateidialog zur Wahl des Speicherorts der Ausgabedatei</translation>
    </message>
    <message>
        <source>Encoding progress</source>
        <translation>Fortschritt beim Verstecken</translation>
    </message>
    <message>
        <source>How far hiding the message has got</source>
        <translation>Wie weit das Verstecken der Nachricht fortgeschritten ist</translation>
    </message>
    <message>
        <source>Encode message</source>
        <translation>Nachricht verstecken</translation>
    </message>
    <message>
        <source>Hides the message in the carrier file and saves the output file</source>
        <translation>Versteckt die Nachricht in der Trägerdatei und speichert die Ausgabedatei</translation>
    </message>
    <message>
        <source>ℹ  JPEG and GIF carriers will be saved as PNG to preserve LSB data.</source>
        <translation>ℹ  JPEG- und GIF-Trägerdateien werden als PNG gespeichert, damit die LSB-Daten erhalten bleiben.</translation>
    </message>
    <message>
        <source>Note: JPEG and GIF carriers will be saved as PNG to preserve LSB data.</source>
        <translation>Hinweis: JPEG- und GIF-Trägerdateien werden als PNG gespeichert, damit die LSB-Daten erhalten bleiben.</translation>
    </message>
    <message>
        <source>%1 chars / %2 bytes, %3 bytes protected</source>
        <translation>%1 Zeichen / %2 Bytes, geschützt %3 Bytes</translation>
    </message>
    <message>
        <source>%1 chars / %2 bytes, room for %3 hidden</source>
        <translation>%1 Zeichen / %2 Bytes, Platz für %3 versteckt</translation>
    </message>
    <message>
        <source>ℹ  In a text file or at the end of a file, a message can be found; the passphrase keeps its content secret.</source>
        <translation>ℹ  In einer Textdatei oder am Ende einer Datei lässt sich eine Nachricht finden; die Passphrase hält ihren Inhalt geheim.</translation>
    </message>
    <message>
        <source>⚠  The two passphrases differ.</source>
        <translation>⚠  Die beiden Passphrasen stimmen nicht überein.</translation>
    </message>
    <message>
        <source>ℹ  With a passphrase, a JPEG carrier stays a JPEG.</source>
        <translation>ℹ  Mit einer Passphrase bleibt eine JPEG-Trägerdatei ein JPEG.</translation>
    </message>
    <message>
        <source>Note: With a passphrase, a JPEG carrier stays a JPEG.</source>
        <translation>Hinweis: Mit einer Passphrase bleibt eine JPEG-Trägerdatei ein JPEG.</translation>
    </message>
</context>
<context>
    <name>FilePickerRow</name>
    <message>
        <source>Browse</source>
        <translation>Wählen</translation>
    </message>
    <message>
        <source>Save File</source>
        <translation>Datei speichern</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>Datei öffnen</translation>
    </message>
</context>
<context>
    <name>InfoTab</name>
    <message>
        <source>A passphrase encrypts the message before it is hidden: without it nobody can read the message or change it unnoticed, though anyone who looks can still see that something is hidden.</source>
        <translation>Eine Passphrase verschlüsselt die Nachricht, bevor sie versteckt wird: Ohne sie kann niemand die Nachricht lesen oder unbemerkt ändern; dass etwas versteckt ist, sieht ein genauer Blick aber weiterhin.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>⚡  Encode</source>
        <translation>⚡  Verstecken</translation>
    </message>
    <message>
        <source>🔍  Decode</source>
        <translation>🔍  Auslesen</translation>
    </message>
    <message>
        <source>ℹ   About</source>
        <translation>ℹ   Info</translation>
    </message>
    <message>
        <source>Ready.</source>
        <translation>Bereit.</translation>
    </message>
    <message>
        <source>⚠  %1 not installed — image steg disabled</source>
        <translation>⚠  %1 nicht installiert — Bild-Steganografie deaktiviert</translation>
    </message>
    <message>
        <source>Encode</source>
        <translation>Verstecken</translation>
    </message>
    <message>
        <source>Decode</source>
        <translation>Auslesen</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>%1 emblem</source>
        <translation>%1-Emblem</translation>
    </message>
    <message>
        <source>Warning: %1 not installed — image steg disabled</source>
        <translation>Warnung: %1 nicht installiert — Bild-Steganografie deaktiviert</translation>
    </message>
    <message>
        <source>Qt image plugins</source>
        <translation>Qt-Bildformat-Plugins</translation>
    </message>
    <message>
        <source>Job Running</source>
        <translation>Auftrag läuft</translation>
    </message>
    <message>
        <source>A job is still running. Finish it before closing, or stop it (nothing is written)?</source>
        <translation>Ein Auftrag läuft noch. Vor dem Schließen zu Ende führen oder anhalten (dann wird nichts geschrieben)?</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Zu Ende führen</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
</context>
<context>
    <name>PassphraseFields</name>
    <message>
        <source>Passphrase (optional)…</source>
        <translation>Passphrase (optional)…</translation>
    </message>
    <message>
        <source>Passphrase, if the message has one…</source>
        <translation>Passphrase, falls die Nachricht eine hat…</translation>
    </message>
    <message>
        <source>Passphrase for hiding</source>
        <translation>Passphrase zum Verstecken</translation>
    </message>
    <message>
        <source>Passphrase for reading</source>
        <translation>Passphrase zum Lesen</translation>
    </message>
    <message>
        <source>Optional: encrypts the message so that only this passphrase reads it</source>
        <translation>Optional: verschlüsselt die Nachricht, sodass nur diese Passphrase sie lesen kann</translation>
    </message>
    <message>
        <source>The passphrase of a protected message</source>
        <translation>Die Passphrase einer geschützten Nachricht</translation>
    </message>
    <message>
        <source>Repeat the passphrase…</source>
        <translation>Passphrase wiederholen…</translation>
    </message>
    <message>
        <source>Passphrase for hiding, again</source>
        <translation>Passphrase zum Verstecken, Wiederholung</translation>
    </message>
    <message>
        <source>The same passphrase again, to catch a typo</source>
        <translation>Dieselbe Passphrase noch einmal, um Tippfehler zu erkennen</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Zeigen</translation>
    </message>
    <message>
        <source>Show the passphrase for hiding</source>
        <translation>Passphrase zum Verstecken zeigen</translation>
    </message>
    <message>
        <source>Show the passphrase for reading</source>
        <translation>Passphrase zum Lesen zeigen</translation>
    </message>
    <message>
        <source>Shows the passphrase as typed instead of dots</source>
        <translation>Zeigt die Passphrase als Text statt als Punkte</translation>
    </message>
</context>
<context>
    <name>StartUp</name>
    <message>
        <source>Initializing steganography engine…</source>
        <translation>Steganografie-Engine wird initialisiert…</translation>
    </message>
    <message>
        <source>Loading cryptographic routines…</source>
        <translation>Kryptografische Routinen werden geladen…</translation>
    </message>
    <message>
        <source>Preparing pixel manipulation…</source>
        <translation>Pixelbearbeitung wird vorbereitet…</translation>
    </message>
    <message>
        <source>Checking audio codecs…</source>
        <translation>Audio-Codecs werden geprüft…</translation>
    </message>
    <message>
        <source>Almost ready…</source>
        <translation>Gleich geschafft…</translation>
    </message>
</context>
</TS>
