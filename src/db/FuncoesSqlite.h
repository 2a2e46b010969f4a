#pragma once

class QDateTime;
class QString;
struct sqlite3;

// Registers on one SQLite connection the collation that text columns declare
// (SQL Server's Latin1_General_CI_AS: case-insensitive, accent-sensitive,
// trailing blanks ignored, in that collation's order; ColacaoTexto.cpp) and
// the T-SQL functions the statements use under their own names.
void RegistaFuncoesSqlite(sqlite3 *handle);

// The length check of text columns (length(rtrim(col)) <= n) counts what the
// server counts in a varchar(n) of the database's collation: bytes where its
// code page takes more than one for a character (UTF-8, double-byte pages),
// characters otherwise (SQLite's own length, left in place). Registered on a
// connection once its code page is known, before it prepares a statement.
void RegistaComprimentoTexto(sqlite3 *handle, int paginaCodigo);

// The ordering of text the indexes of a database file were built under, kept
// in the file (PRAGMA user_version): 0 for files written before the
// collation ordered as the server does.
constexpr int VersaoColacao = 2;
int VersaoIndicesTexto(sqlite3 *handle);
// An index built under another ordering of text finds nothing it should:
// the file's text indexes are rebuilt once, and the version recorded with
// them. The SQLite result code; the engine's message in erro on failure.
int ActualizaIndicesTexto(sqlite3 *handle, QString &erro);

// The text a date and time takes on the embedded engine, GetDate()'s and the
// program's alike (yyyy-MM-dd HH:mm:ss.zzz), so that values compare and sort
// by the time they were written.
QString TextoDataHoraBD(const QDateTime &momento);
// The local date and time now, as TextoDataHoraBD writes it.
QString AgoraLocalBD();

// The comparison of the collation, for tests and for code that must compare
// the way the database does.
int ComparaTextoBD(const char *a, int na, const char *b, int nb);
