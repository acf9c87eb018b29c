#include "tddata/BuiltinTexts.h"

namespace kel {

namespace {

constexpr TBuiltinText kTexts[] = {
    // Why a file could not be written (text 711 for a full disk, 703 else).
    {3000, "keine Schreibberechtigung"},
    {3001, "Verzeichnis nicht vorhanden"},
    {3002, "Laufwerk schreibgeschützt"},
    {3003, "an Stelle der Datei steht ein Verzeichnis"},
    {3004, "Verzeichnis der Zwischendateien: "},
    // Notices of the evaluation; %1, %2 stand for what the program fills in.
    {3005, "Für die Frequenzbewertung mit dem Code %1 gibt es keinen Frequenzgang:"},
    {3006, "Ältere Messdateien (400-Byte-Kopf) werden im Frequenzbereich bewertet und können mit dieser "
           "Bewertung nicht ausgewertet werden."},
    {3007, "Messdaten unvollständig: die Datei endet vor der Messdauer, die ihr Dateikopf angibt. Ausgewertet "
           "wird, was sie enthält."},
    {3008, "Messdauer laut Dateikopf: %1, enthalten: %2"},
    // Questions and rules.
    {3010, "Die Diagramm-Konfigurationsdatei ist fehlerhaft und wurde nicht geladen:"},
    {3011, "Soll sie mit der aktuellen Konfiguration überschrieben werden?"},
    {3012, "Das Projekt %1 ist nicht gespeichert:"},
    {3013, "Vor dem Beenden speichern?"},
    {3014, "(Nein: Programm beenden, die Projekt-Angaben gehen verloren)"},
    {3015, "Messdaten und Bilder eines Projekts müssen im Projekt-Verzeichnis liegen."},
    {3016, "Projekt-Verzeichnis ändern in:"},
    // The print preview's entry for printing into a file, and its dialog.
    {3017, "PDF-Datei"},
    // The Word layer's reasons for refusing a template or a report; %1 the
    // part or the file, %2 the bound (3018: a size in bytes).
    {3018, "%1 Bytes"},
    {3019, "Datei kann nicht gelesen werden: %1"},
    {3020, "Datei kann nicht geschrieben werden: %1"},
    {3021, "zu wenig Speicher für das Dokument (.docx)"},
    {3022, "Dokument kann nicht zusammengestellt werden"},
    {3023, "kein Word-Dokument (.docx): die Datei ist kein Zip-Archiv"},
    {3024, "kein Word-Dokument (.docx): beschädigtes Inhaltsverzeichnis"},
    {3025, "kein Word-Dokument (.docx): beschädigtes Zip-Archiv (Einträge und Inhaltsverzeichnis "
           "widersprechen sich)"},
    {3026, "kein Word-Dokument (.docx): Teil \"%1\" kommt zweimal vor"},
    {3027, "kein Word-Dokument (.docx): Teil \"%1\" fehlt"},
    {3028, "kein Word-Dokument (.docx): Teil \"%1\" ist beschädigt"},
    {3029, "kein Word-Dokument (.docx): Teil \"%1\" ist entpackt größer als %2"},
    {3030, "kein Word-Dokument (.docx): die Teile sind entpackt zusammen größer als %2"},
    {3031, "kein Word-Dokument (.docx): Teil \"%1\" ist tiefer als %2 Ebenen verschachtelt"},
    {3032, "kein Word-Dokument (.docx): die Teile brauchen zum Bearbeiten mehr als %2 Speicher"},
    {3033, "kein Word-Dokument (.docx): \"%1\" ist kein Word-Text"},
    {3034, "kein Word-Dokument (.docx): \"%1\" ist beschädigt"},
    {3035, "kein Word-Dokument (.docx): unlesbarer Inhalt"},
    {3036, "Teil \"%1\" wäre entpackt größer als %2"},
    {3037, "die Teile wären entpackt zusammen größer als %2"},
    {3038, "der gefüllte Bericht bräuchte zum Bearbeiten mehr als %2 Speicher"},
    // The hint of the diagram's third-octave button.
    {3039, "Terzbänder"},
    // Typing refused in a text field whose stored form would not keep it.
    {3060, "Der Text ist voll: mehr Zeichen kann die Datei hier nicht speichern."},
    // A file chosen for a project whose name the project file cannot keep.
    {3061, "Der Dateiname ist zu lang für die Projektdatei (höchstens 253 Zeichen):"},
    // A number field that refuses what it was left with: text that reads as
    // no number; a number outside the field's range (%1, %2 its ends).
    {3071, "Keine Zahl: der Wert davor bleibt stehen."},
    {3072, "Nur Zahlen von %1 bis %2: der Wert davor bleibt stehen."},
    // A number field that refuses a typed character: a whole-number field
    // (a decimal separator too), a decimal field.
    {3073, "Nur ganze Zahlen: das Zeichen wird nicht angenommen."},
    {3074, "Nur Zahlen: das Zeichen wird nicht angenommen."},
    // A typed number held to the field's limits (%1, %2), %3 what it holds.
    {3075, "Nur Zahlen von %1 bis %2: es gilt %3."},
    // Typed minutes below the field's least (%1), which it holds.
    {3076, "Nur Zahlen ab %1: es gilt %1."},
    // The cache folder that cannot be made: %1 the folder, %2 why.
    {3100, "Das Verzeichnis der Zwischendateien kann nicht angelegt werden: %1 (%2)"},
    {3101, "an Stelle des Verzeichnisses steht eine Datei"},
    // A report template the Word layer refuses; a template part packed with
    // a method the layer cannot unpack (%1 the part).
    {3102, "Die Word-Vorlage des Berichts kann nicht gelesen werden:"},
    {3103, "Word-Dokument (.docx) mit nicht unterstütztem Packverfahren: Teil \"%1\" kann nicht entpackt werden"},
    // The save dialog of the data export.
    {3104, "Datenexport 'unbewertete Messdaten'"},
    // A printout into a PDF file that could not be written.
    {3105, "Die PDF-Datei des Ausdrucks konnte nicht erzeugt werden:"},
    // The kind a file dialog shows for the files of the meters and the
    // program (%1: the extension), in place of the system's guess.
    {3106, "%1-Datei"},
    // The progress window while the cache files of the evaluation before
    // are deleted.
    {3110, "Alte Zwischendateien werden gelöscht ..."},
    // A characteristic-value export without the KB-F values it exports: %1
    // the channel, %2 the measurement file.
    {3120, "Es fehlen die KB-F-Werte von Kanal %1 der Messdatei %2"},
    // The Word report.
    {3300, "Der Bericht konnte nicht geschrieben werden:"},
    {3305, "Der Bericht wurde geschrieben:"},
    // The Word layer's reasons for a template of no bytes and for one
    // encrypted with a password.
    {3310, "kein Word-Dokument (.docx): die Datei ist leer"},
    {3311, "das Word-Dokument (.docx) ist verschlüsselt (Kennwort) und kann nicht gelesen werden"},
    // The program folder in use that cannot be written (the reason and the
    // folder follow), and what that means for the run.
    {3420, "Im Programmverzeichnis kann nicht gespeichert werden"},
    {3421, "Einstellungen und andere Änderungen werden in dieser Sitzung nicht gespeichert."},
    // Measurement kinds the older table named in German only.
    {3547, "Sondermessung"},
    {3548, "Hand-Arm HiDyn"},
    {3549, "Ganzkörper LZ"},
    // A file cut short whose data are shown, not evaluated (3007 when evaluated).
    {3550, "Messdaten unvollständig: die Datei endet vor der Messdauer, die ihr Dateikopf angibt. Angezeigt "
           "wird, was sie enthält."},
    // The result of a chain whose continuation leads back to one of its files.
    {3587, "Messdateien-Kette führt auf eine ihrer Dateien zurück"},
};

} // namespace

std::span<const TBuiltinText> addedTexts()
{
    return kTexts;
}

} // namespace kel
