#pragma once

#include <QString>
#include <QStringList>

// What differs between the two engines' SQL. Statements are written in the
// subset both run; only these pieces are asked of the dialect.
class Dialecto {
public:
    virtual ~Dialecto() = default;

    virtual bool EhSqlite() const = 0;

    // a + b (SQL Server) or a || b (SQLite)
    virtual QString Concatena(const QStringList &partes) const = 0;
    QString Concatena(const QString &a, const QString &b) const { return Concatena(QStringList{a, b}); }

    // "Top n " after Select on SQL Server; " Limit n" at the end on SQLite.
    virtual QString Top(int n) const = 0;
    virtual QString Limite(int n) const = 0;
    // the With (NoLock) table hint, with a leading blank, or nothing. Never on
    // a read-only record set: a table hint overrides the session's isolation,
    // and the reader's snapshot would see uncommitted rows.
    virtual QString NoLock() const = 0;

    virtual QString IsNull(const QString &a, const QString &b) const = 0;
    virtual QString Right(const QString &s, int n) const = 0;

    // A function's result (substring, Right, Upper, a concatenation ...) put
    // where it is compared with text. SQL Server compares it by the collation of
    // the column it came from (case and trailing blanks aside); on SQLite it has
    // no collation and compares byte by byte. Every comparison of a function
    // result with text goes through this, which gives it the collation of the
    // text columns on SQLite and nothing on SQL Server:
    //   ComColacao("substring(Tipo,1,1)") + "='Z'"
    // A column compared as it is needs nothing: it carries its own collation.
    virtual QString ComColacao(const QString &expressao) const = 0;

    // A checked delimited identifier: [x] with ] doubled, or "x" with " doubled.
    virtual QString Identificador(const QString &nome) const = 0;

    // Column types of the DDL. Text types carry the collation and, on SQLite,
    // the length check that SQL Server enforces by itself.
    virtual QString TipoIdentidade() const = 0;          // whole column: type + primary key
    virtual QString TipoTexto(const QString &coluna, int tamanho) const = 0;
    virtual QString TipoMoney() const = 0;
    virtual QString TipoInteiro() const = 0;
    virtual QString TipoPequeno() const = 0;
    virtual QString TipoReal() const = 0;
    virtual QString TipoDataHora() const = 0;
    virtual QString TipoBit() const = 0;

    // A non-clustered index, ascending on each column (SQL Server with its
    // index options; SQLite has none of them).
    virtual QString CriaIndice(const QString &nome, const QString &tabela, const QStringList &colunas) const = 0;

    // Catalogue queries, the table's name their one parameter: the columns of
    // the primary key in key order; the identity column (no row without one).
    virtual QString ConsultaChavePrimaria() const = 0;
    virtual QString ConsultaColunaIdentidade() const = 0;
    // The text columns of a table with their lengths in characters, the
    // table's name its one parameter (a column without a limit is 0 or less).
    virtual QString ConsultaTamanhosTexto() const = 0;
    // How many indexes of that name the table has; the table's name, then the index's.
    virtual QString ConsultaIndice() const = 0;
    // Appended to an insert, makes it return the identity value of the row it
    // inserted, in the same batch; empty where the engine gives it otherwise.
    virtual QString DevolveIdentidade() const = 0;

    // The transaction statements, which the layer alone sends, each as a
    // batch of its own: a transaction begun, committed, rolled back whole;
    // a savepoint inside it made, released (nothing on SQL Server, whose
    // savepoints end with the transaction), and rolled back to.
    virtual QString IniciaTransaccao() const = 0;
    virtual QString ConfirmaTransaccao() const = 0;
    virtual QString AnulaTransaccao() const = 0;
    virtual QString Salvaguarda(const QString &nome) const = 0;
    virtual QString LibertaSalvaguarda(const QString &nome) const = 0;
    virtual QString RepoeSalvaguarda(const QString &nome) const = 0;
    // The question of the transaction's state: how many levels are open and
    // whether it can still commit (@@TRANCOUNT, XACT_STATE()); empty where
    // the engine is asked by a call of its own.
    virtual QString ConsultaEstadoTransaccao() const = 0;

    // The options every session is given as it opens, in a batch of their
    // own: how long a statement waits for a lock before the engine refuses it
    // (SET LOCK_TIMEOUT), and that an error never rolls the transaction back
    // unasked (SET XACT_ABORT OFF, whatever the server's user options say),
    // for a refused statement is sent again inside it. Empty where the engine
    // is told otherwise (SQLite's busy handler).
    virtual QString OpcoesSessao(int milissegundosBloqueio) const = 0;
    // Whether an error of the engine is a lock another connection holds
    // (SQL Server's lock time-out; SQLite's busy and locked, with their
    // extended codes): said as such, and on SQL Server tried again.
    virtual bool ErroBloqueio(long numero) const = 0;
    // Whether an error of the engine is a reader's snapshot isolation refused
    // because the database no longer allows it (SQL Server's 3952, an
    // administrator's change during the run); none on SQLite.
    virtual bool ErroSnapshotDesligado(long numero) const = 0;

    // A text literal with each apostrophe doubled.
    static QString Literal(const QString &texto);
    // A number written with "." whatever the locale.
    static QString Numero(double valor);
};

class DialectoSqlServer : public Dialecto {
public:
    bool EhSqlite() const override { return false; }
    QString Concatena(const QStringList &partes) const override;
    QString Top(int n) const override;
    QString Limite(int) const override { return {}; }
    QString NoLock() const override { return QStringLiteral(" With (NoLock)"); }
    QString IsNull(const QString &a, const QString &b) const override;
    QString Right(const QString &s, int n) const override;
    QString ComColacao(const QString &expressao) const override { return expressao; }
    QString Identificador(const QString &nome) const override;
    QString TipoIdentidade() const override;
    QString TipoTexto(const QString &coluna, int tamanho) const override;
    QString TipoMoney() const override { return QStringLiteral("money"); }
    QString TipoInteiro() const override { return QStringLiteral("int"); }
    QString TipoPequeno() const override { return QStringLiteral("smallint"); }
    QString TipoReal() const override { return QStringLiteral("float"); }
    QString TipoDataHora() const override { return QStringLiteral("datetime"); }
    QString TipoBit() const override { return QStringLiteral("bit"); }
    QString CriaIndice(const QString &nome, const QString &tabela, const QStringList &colunas) const override;
    QString ConsultaChavePrimaria() const override;
    QString ConsultaColunaIdentidade() const override;
    QString ConsultaTamanhosTexto() const override;
    QString ConsultaIndice() const override;
    QString DevolveIdentidade() const override;
    QString IniciaTransaccao() const override { return QStringLiteral("BEGIN TRANSACTION"); }
    QString ConfirmaTransaccao() const override { return QStringLiteral("COMMIT TRANSACTION"); }
    QString AnulaTransaccao() const override { return QStringLiteral("ROLLBACK TRANSACTION"); }
    QString Salvaguarda(const QString &nome) const override { return QStringLiteral("SAVE TRANSACTION ") + nome; }
    QString LibertaSalvaguarda(const QString &) const override { return {}; }
    QString RepoeSalvaguarda(const QString &nome) const override { return QStringLiteral("ROLLBACK TRANSACTION ") + nome; }
    QString ConsultaEstadoTransaccao() const override { return QStringLiteral("SELECT @@TRANCOUNT, XACT_STATE()"); }
    QString OpcoesSessao(int milissegundosBloqueio) const override;
    bool ErroBloqueio(long numero) const override { return numero == 1222; }
    bool ErroSnapshotDesligado(long numero) const override { return numero == 3952; }
};

class DialectoSqlite : public Dialecto {
public:
    // The collation every text column declares on the embedded engine.
    static constexpr const char *Colacao = "TEXTOPT";

    bool EhSqlite() const override { return true; }
    QString Concatena(const QStringList &partes) const override;
    QString Top(int) const override { return {}; }
    QString Limite(int n) const override;
    QString NoLock() const override { return {}; }
    QString IsNull(const QString &a, const QString &b) const override;
    QString Right(const QString &s, int n) const override;
    QString ComColacao(const QString &expressao) const override;
    QString Identificador(const QString &nome) const override;
    QString TipoIdentidade() const override;
    QString TipoTexto(const QString &coluna, int tamanho) const override;
    QString TipoMoney() const override { return QStringLiteral("REAL"); }
    QString TipoInteiro() const override { return QStringLiteral("INTEGER"); }
    QString TipoPequeno() const override { return QStringLiteral("INTEGER"); }
    QString TipoReal() const override { return QStringLiteral("REAL"); }
    QString TipoDataHora() const override { return QStringLiteral("TEXT"); }
    QString TipoBit() const override { return QStringLiteral("INTEGER"); }
    QString CriaIndice(const QString &nome, const QString &tabela, const QStringList &colunas) const override;
    QString ConsultaChavePrimaria() const override;
    QString ConsultaColunaIdentidade() const override;
    QString ConsultaTamanhosTexto() const override;
    QString ConsultaIndice() const override;
    QString DevolveIdentidade() const override { return {}; } // sqlite3_last_insert_rowid
    // The write lock taken as the transaction begins, where the busy handler
    // waits for it (EsperaBloqueio.h): a deferred transaction that has read
    // cannot wait for it later, and its first write would fail at once.
    QString IniciaTransaccao() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    QString ConfirmaTransaccao() const override { return QStringLiteral("COMMIT"); }
    QString AnulaTransaccao() const override { return QStringLiteral("ROLLBACK"); }
    QString Salvaguarda(const QString &nome) const override { return QStringLiteral("SAVEPOINT ") + nome; }
    QString LibertaSalvaguarda(const QString &nome) const override { return QStringLiteral("RELEASE SAVEPOINT ") + nome; }
    QString RepoeSalvaguarda(const QString &nome) const override { return QStringLiteral("ROLLBACK TO SAVEPOINT ") + nome; }
    QString ConsultaEstadoTransaccao() const override { return {}; } // sqlite3_get_autocommit
    QString OpcoesSessao(int) const override { return {}; }
    bool ErroBloqueio(long numero) const override;
    bool ErroSnapshotDesligado(long) const override { return false; }
};
