#pragma once

// A unit's savepoint journal on the embedded engine (SQLite's sub-journal)
// past the part the engine holds itself (ConfiguracaoMotor.cpp): kept in the process's
// memory up to JournalUnidadesEmMemoria bytes, in a temporary file only past
// that, by a file system of the program's own (a VFS over the engine's) that
// changes nothing else.
//
// The engine's own answer past its held part is the temporary file, and once
// there it stays there until the group of writes commits: every later unit of
// the group, however small, then wrote each page it changed to the file, two
// calls a page. Nor can the engine hold it all itself: its in-memory journal
// is walked from its start at the end of every statement, so a document of
// many lines would cost the square of its lines. Here a write costs a copy
// whatever the size, and a unit that begins the journal again (written from
// its start: nothing before is needed any more) leaves the file for memory.
// An ordinary document's journal is a few hundred KB; one of thousands of
// lines goes on in the file, as the engine's would, past this much memory.
constexpr long long JournalUnidadesEmMemoria = 4LL * 1024 * 1024;

// Makes it the engine's default, once; true when it is. Called after the
// engine is configured and before the first connection opens.
bool RegistaJournalUnidades();

// For the tests: the size past which a journal goes to a file, from now on
// (returns the one before), and how many went to one so far.
long long DefineJournalUnidadesEmMemoria(long long bytes);
int JournalUnidadesEmFicheiro();
