#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <set>

class ErroBD;

// A run of the table list, while it lives: the rows it has converted (their
// converters ran to their end), by their place in the list, and the one it
// converts now. An unfinished row runs first, out of the list's order: what
// an error leaves unconverted is read from here, not from where the row stands.
class ExecucaoLista {
public:
    ExecucaoLista();
    ~ExecucaoLista();
    ExecucaoLista(const ExecucaoLista &) = delete;
    ExecucaoLista &operator=(const ExecucaoLista &) = delete;

private:
    friend class LinhaEmCurso;
    static ExecucaoLista *Actual();
    ExecucaoLista *anterior_;
    std::set<int> convertidas_;
    int emCurso_ = -1; // the row converting, or the one an error ended
};

// The table list's row a run converts, as the list shows it, while it
// converts (and its place in the list, when known): the errors a user meets
// meanwhile name it.
class LinhaEmCurso {
public:
    explicit LinhaEmCurso(const QString &linha, int indice = -1);
    // A row that reaches its end inside a run counts as converted there.
    ~LinhaEmCurso();
    LinhaEmCurso(const LinhaEmCurso &) = delete;
    LinhaEmCurso &operator=(const LinhaEmCurso &) = delete;
    // Empty outside a row.
    static QString Actual();
    // What an error that ends the run now leaves unconverted, in the list's
    // order: the row and every other row ticked now that the run has not
    // converted (without a run, those below the row). Empty outside a row.
    static QStringList NaoConvertidas();
    // The same but the row itself, which an error leaves unfinished; inside
    // a run, read from it after the row has ended too.
    static QStringList OutrasNaoConvertidas();

private:
    QString anterior_;
    int indiceAnterior_;
    int excepcoes_;
};

// Rows not converted, as a clause: "a linha "X" não foi convertida", "as
// linhas "X", "Y" e "Z" não foram convertidas", "nenhuma linha foi convertida";
// each name quoted without the blanks around it.
QString TextoLinhasNaoConvertidas(const QStringList &linhas);

// The box of an error that ends a command. A database locked by another
// connection is one sentence saying so, naming the database and the row that
// was running (LinhaEmCurso), then, for the technician, "Erro <n>: <text>";
// so is a database that stopped allowing snapshot isolation during the run,
// with what to ask of the server's administrator. Any other error is its
// number, a line break and its text (an error not of the database numbered
// as the layer's general one). `efeito`, a clause, says what an error that
// ends a command before its first row left undone (the rows not converted),
// as a sentence of its own after the user's words; inside a run's row, the
// sentence says it of the row (not finished) and of every other row ticked
// that the run leaves unconverted.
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
