#pragma once

#include <QStringList>

#include <vector>

class FicheiroDbf;

// Everything the reader gives of an open file, through every accessor of
// every field of every row, the way the staging copy and the tests read it;
// each row as one text per field (numbers as Montante writes them, dates as
// yyyy-MM-dd). A number too large for money reads as
// "excesso"; any other failure is thrown as ErroBD.
std::vector<QStringList> LeTudoDbf(FicheiroDbf &ficheiro);
