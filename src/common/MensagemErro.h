#pragma once

#include <QString>
#include <QStringList>

#include <exception>

class ErroBD;

// The table list's row a run converts, as the list shows it, while it
// converts (and its place in the list, when known): the errors a user meets
// meanwhile name it.
class LinhaEmCurso {
public:
    explicit LinhaEmCurso(const QString &linha, int indice = -1);
    ~LinhaEmCurso();
    LinhaEmCurso(const LinhaEmCurso &) = delete;
    LinhaEmCurso &operator=(const LinhaEmCurso &) = delete;
    // Empty outside a row.
    static QString Actual();
    // What an error that ends the run now leaves unconverted: the row and
    // the rows ticked below it in the window's list. Empty outside a row.
    static QStringList NaoConvertidas();

private:
    QString anterior_;
    int indiceAnterior_;
};

// Rows not converted, as a clause: "a linha "X" não foi convertida", "as
// linhas "X", "Y" e "Z" não foram convertidas", "nenhuma linha foi convertida".
QString TextoLinhasNaoConvertidas(const QStringList &linhas);

// The box of an error that ends a command. A database locked by another
// connection is one sentence saying so, naming the database and the row that
// was running (LinhaEmCurso), then, for the technician, "Erro <n>: <text>";
// so is a database that stopped allowing snapshot isolation during the run,
// with what to ask of the server's administrator. Any other error is its
// number, a line break and its text (an error not of the database numbered
// as the layer's general one). `efeito`, a clause, says what an error that
// ends a command before its first row left undone (the rows not converted),
// as a sentence of its own after the user's words.
QString TextoErroFinal(const std::exception &erro, const QString &efeito = QString());

// The box of a connection that did not open: "Falnha na Ligação à Base de
// Dados (<server>)" and, in the same sentence, what happened to which
// database, the rows it leaves unconverted (LinhaEmCurso::NaoConvertidas),
// and what follows from it (`efeito`, a clause); then the number and the text.
QString TextoFalhaLigacao(const QString &servidor, const QString &baseDados, const ErroBD &erro,
                          const QString &efeito = QString());

// What happened, in the user's words, for an error the user is told of in
// words of its own (a lock, snapshot isolation turned off); empty otherwise.
QString CausaErro(const ErroBD &erro);
