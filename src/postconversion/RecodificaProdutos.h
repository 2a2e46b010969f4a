#pragma once

#include <QString>

class Dialecto;

// The statement that creates the report table of the product recodings:
// on SQL Server owned by dbo on the PRIMARY filegroup, with no key; on the
// embedded engine only when it is missing.
QString SqlCriaProdutosRecodificados(const Dialecto &dialecto);
