#pragma once

#include "support/ConversaoEmpresa.h"

#include <QString>
#include <QStringList>

#include <vector>

// What a consultant reads in the program's messages, and follows.
namespace ConversaoEmpresa {

// A row as the list shows it, without its trailing blank; a row of the
// history by its key.
QString Nome(const LinhaLista &l);
QString Nome(const char16_t *chave);
// A row of the list by its place in it, from 1; its place.
const LinhaLista &Linha(int numero);
int Numero(const LinhaLista &l);

// The run's last message (its closing one); lines joined.
QString Fim(const Execucao &e);
QString Texto(const QStringList &l);

// The rows of the list a message names for the user to run, in the order it
// names them: every row listed, but those named only as the rows whose
// documents took something ("... documentos de:").
std::vector<const LinhaLista *> Nomeadas(const QString &fim);

// The rows a user runs, each alone and with the delete option: the first row
// each closing message names, until none is named. What a message names
// first runs: none refuses.
void SegueOPrimeiro(const QString &pasta, QString fim);

} // namespace ConversaoEmpresa
