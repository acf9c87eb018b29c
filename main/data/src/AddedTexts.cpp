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
    // The Word report.
    {3300, "Der Bericht konnte nicht geschrieben werden:"},
    // Measurement kinds the older table named in German only.
    {3547, "Sondermessung"},
    {3548, "Hand-Arm HiDyn"},
    {3549, "Ganzkörper LZ"},
    // A file cut short whose data are shown, not evaluated (3007 when evaluated).
    {3550, "Messdaten unvollständig: die Datei endet vor der Messdauer, die ihr Dateikopf angibt. Angezeigt "
           "wird, was sie enthält."},
};

} // namespace

std::span<const TBuiltinText> addedTexts()
{
    return kTexts;
}

} // namespace kel
