#pragma once

#include <QString>

#include <shapefil.h>

// Opens a dBase file for reading through shapelib by its exact path (shapelib
// alone tries "<name>.dbf" and "<name>.DBF"), silently, keeping the file
// position so that records read in order cost no seek each. nullptr when the
// file cannot be opened or its header read.
DBFHandle AbreDbf(const QString &caminho);
