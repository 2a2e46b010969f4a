#pragma once

#include <QString>

#include <exception>

class ErroBD;

// The table list's row a run converts, as the list shows it, while it
// converts: the errors a user meets meanwhile name it.
class LinhaEmCurso {
public:
    explicit LinhaEmCurso(const QString &linha);
    ~LinhaEmCurso();
    LinhaEmCurso(const LinhaEmCurso &) = delete;
    LinhaEmCurso &operator=(const LinhaEmCurso &) = delete;
    // Empty outside a row.
    static QString Actual();

private:
    QString anterior_;
};

// The box of an error that ends a command. A database locked by another
// connection is one sentence saying so, naming the database and the row that
// was running (LinhaEmCurso), then, for the technician, "Erro <n>: <text>";
// so is a database that stopped allowing snapshot isolation during the run,
// with what to ask of the server's administrator. Any other error is its
// number, a line break and its text (an error not of the database numbered
// as the layer's general one).
QString TextoErroFinal(const std::exception &erro);

// The box of a connection that did not open: "Falnha na Ligação à Base de
// Dados (<server>)" and, in the same sentence, what happened to which
// database and the row that was running, and what follows from it (`efeito`,
// a clause); then the number and the text.
QString TextoFalhaLigacao(const QString &servidor, const QString &baseDados, const ErroBD &erro,
                          const QString &efeito = QString());

// What happened, in the user's words, for an error the user is told of in
// words of its own (a lock, snapshot isolation turned off); empty otherwise.
QString CausaErro(const ErroBD &erro);
