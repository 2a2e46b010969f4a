#pragma once

class Ligacao;

// The program's own tables in the target are made together, each in a
// transaction of its own, before a conversion writes any of them: a
// statement that records a row never finds its table missing.

// Creates RegistosConvertidos (the record, exactlyonce/RegistosConvertidos.h),
// SeriesConvertidas, LinhasPorConverter, NumerosConvertidos,
// DatasPrecosProdutos and TrabalhosForaConversao in the target when missing,
// and adds what a table of an earlier version lacks.
void PreparaRegistosConvertidos(Ligacao &destino);
