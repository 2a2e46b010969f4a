#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

class Ligacao;

// Who writes and reads what, across the rows of the table list and the
// commands outside Passo 3: declared once (DependenciasLinhas.cpp), for the
// rules that keep one row's or command's work from being undone or read
// half made by another:
// - a delete that removes what another row or command wrote asks it again, in
//   the delete's own transaction, named until it has run over it again;
//   where running it again cannot bring the work back, the deleting row keeps
//   it, or refuses before it deletes;
// - a row or command runs only when what it reads is there: while a request
//   stands on a row whose output it reads, or what a row leaves in the
//   staging database is missing from the copy it holds, it refuses and names
//   that row first (in the table list's order, so that it runs before).
// The rows that stand unfinished hold every other command whatever it reads
// (LinhasPorConcluir.h): that rule needs no declaration.

// Inside the delete of row `chave`, which empties the target table `tabela`
// whole: what other rows and commands wrote there is asked of them again or
// kept, as declared. The procedures of Passo 5 are asked through
// TrabalhosForaConversao (RegistaTabelasEliminadas).
void RegistaTabelaEsvaziada(Ligacao &destino, const QString &chave, const QString &tabela);

// Before the delete of the master row `chave` (which empties the tables it
// fills): why it must not run, in the words of a refusal; empty when it may.
// Work of others it would remove that converting again cannot bring back.
QString MotivoRecusaEliminacao(Ligacao &destino, const QString &chave);

// What the master row `chave` gives back to the rows of `tabela` it inserts
// again, of what another's work had set on them and its delete kept (a
// client's loyalty settings; a product's prices, which follow its entries):
// read once, as the row's section starts.
class ValoresAReporDaLinha {
public:
    ValoresAReporDaLinha(Ligacao &destino, const QString &chave, const QString &tabela);
    // Whether a row inserted may take something back: its insert and that go as one unit.
    bool Algum() const { return !valores_.isEmpty() || !comEntradas_.isEmpty(); }
    // The row `codigo` was inserted, its unit still open.
    void Repoe(const QString &codigo) const;

private:
    Ligacao &destino_;
    QString tabela_;
    QHash<QString, std::vector<std::pair<const char *, QVariant>>> valores_; // by the code, as the server compares it
    QSet<QString> comEntradas_;
};

// The rows whose output the row or command `chave` reads that must run
// first (keys, in the table list's order): those a delete asked again (or
// that wait in turn, LinhasPorConverter); those whose output in the staging
// database the copy it holds lacks, while the target holds what they
// converted from an earlier one.
QStringList LinhasPedidasQueLe(Ligacao &destino, const QString &chave);
QStringList LinhasEmFaltaNaCopia(Ligacao &destino, Ligacao &staging, const QString &chave);

// The rows of the list as the declaration names them (keys, upper case).
QStringList LinhasDeclaradas();

// The rows of the list that set a product's last prices with their stock
// entries (keys, in the list's order).
QStringList LinhasQueDefinemPrecos();

// The target tables whose columns the command `chave` (of Passo 5) sets in
// rows that rows of the table list made: a delete of their rows undoes it.
QStringList TabelasAcertadas(const QString &chave);

// The program's table of what a delete keeps; created where missing, before
// the delete's transaction.
void PreparaValoresMantidos(Ligacao &destino);
// The row `chave` reached its end: what it kept for rows it did not insert
// again (gone from the source) is dropped.
void DescartaValoresMantidos(Ligacao &destino, const QString &chave);
