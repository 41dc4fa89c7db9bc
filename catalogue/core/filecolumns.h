#pragma once

// The captions the file list gives the columns of the files' table, in German (Translate gives
// the user's language), in one place for every list and message that names a column.

#include <string_view>

namespace tv {

struct FileColumn {
    const char* column;
    const char* caption;
};
inline constexpr FileColumn kFileColumns[] = {
    {"iFileType", "Filetyp"},    {"lSize", "Größe"},            {"tPath", "Dateipfad"},
    {"iModel", "Model"},         {"iOS", "OS"},                 {"iBasic", "Basic"},        {"iVideo", "Video"},
    {"tMemo", "Bemerkung"},      {"tUnpackPath", "Archivpfad"}, {"tsCreated", "Erstellt"},  {"lStartCount", "Zähler"},
    {"Category_ID", "Kategorie"}, {"tsLastStarted", "Zuletzt gestartet"}, {"tParam", "Parameter"},
};

// The German caption of a column of the files' table; the column's own name when it has none.
constexpr const char* FileColumnCaption(std::string_view column)
{
    for (const FileColumn& c : kFileColumns)
        if (column == c.column) return c.caption;
    return nullptr;
}

} // namespace tv
