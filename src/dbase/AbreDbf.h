#pragma once

#include <QString>

#include <shapefil.h>

// Opens a dBase file for reading through shapelib by its exact path (shapelib
// alone tries "<name>.dbf" and "<name>.DBF"), silently, keeping the file
// position so that records read in order cost no seek each. nullptr when the
// file cannot be opened or its header read. A record length other than 0 is
// read in place of the header's own (a header that states it wrongly).
DBFHandle AbreDbf(const QString &caminho, int tamanhoRegisto = 0);
