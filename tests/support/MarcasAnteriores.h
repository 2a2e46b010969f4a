#pragma once

class Ligacao;

// Staging rows that a test inserts already marked "S" stand for rows an
// earlier run converted: they get the record that run would have written,
// since the record, not the mark, says what is converted (the sections mend
// the marks from it). Rows recorded already are left as they are.
void RegistaMarcasAnteriores(Ligacao &destino, Ligacao &staging);
