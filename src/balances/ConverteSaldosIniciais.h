#pragma once

#include <QString>
#include <cstdint>

// Posts the opening balances of one staging balance table ("ZdCl02",
// "ZdFr02", "ZdOc02", "ZdPr02", "ZdCx02" or "ZdBc02"): one opening document
// per entity with a balance, dated the first of January of AnoCalculo. The
// key is upper-cased in the caller's variable; Eliminar 1 first removes the
// opening documents the same key posted before.
void ConverteSaldosIniciais(QString &Tabela, int16_t &Eliminar);
