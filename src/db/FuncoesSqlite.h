#pragma once

class QDateTime;
class QString;
struct sqlite3;

// Registers on one SQLite connection the collation that text columns declare
// (case-insensitive for every letter, accent-sensitive, trailing blanks
// ignored, as SQL Server's usual collation compares) and the T-SQL functions
// the statements use under their own names.
void RegistaFuncoesSqlite(sqlite3 *handle);

// The text a date and time takes on the embedded engine, GetDate()'s and the
// program's alike (yyyy-MM-dd HH:mm:ss.zzz), so that values compare and sort
// by the time they were written.
QString TextoDataHoraBD(const QDateTime &momento);
// The local date and time now, as TextoDataHoraBD writes it.
QString AgoraLocalBD();

// The comparison of the collation, for tests and for code that must compare
// the way the database does.
int ComparaTextoBD(const char *a, int na, const char *b, int nb);
