#pragma once

#include "db/Dialecto.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QSet>

#include <memory>
#include <vector>

class Registos;
class ComandoPreparado;

// A connection to one database of one of the two engines, chosen by the
// server text: "sqlite:<folder>" is the embedded engine (each database the
// file <folder>/<name>.db, "MASTER" the folder itself); any other text is a
// SQL Server reached over ODBC.
class Ligacao {
public:
    Ligacao();
    ~Ligacao();
    Ligacao(const Ligacao &) = delete;
    Ligacao &operator=(const Ligacao &) = delete;

    // Throws ErroBD when the connection cannot be opened. The password is
    // handed to the driver's open call and kept only in memory, for the
    // second connection that read-only record sets read through.
    void Abre(const QString &servidor, const QString &baseDados, const QString &login,
              const QString &password, int tempoComando, int tempoLigacao);
    // An ODBC connection from a complete connection string (the tests reach
    // the ODBC path through another driver this way).
    void AbreOdbc(const QString &cadeia, const QString &password, int tempoLigacao,
                  std::unique_ptr<Dialecto> dialecto);

    bool EstaAberta() const;
    void Fecha();

    // Runs a statement; values from outside go in as parameters. Returns the
    // number of rows affected (-1 when the engine does not say).
    int Executa(const QString &sql, const QVariantList &parametros = {});

    void IniciaTransaccao();
    void ConfirmaTransaccao();
    void AnulaTransaccao();
    bool EmTransaccao() const { return transaccao_; }

    // Database management (through the "MASTER" connection).
    bool ExisteBaseDados(const QString &nome);
    void CriaBaseDados(const QString &nome);
    void EliminaBaseDados(const QString &nome);

    const Dialecto &dialecto() const;
    const QString &Servidor() const { return servidor_; }
    const QString &BaseDados() const { return baseDados_; }
    bool EhEmbebida() const { return embebida_; }

    // Writes are grouped into short transactions on the embedded engine; these
    // commit what is pending (before any message is shown, and at the end).
    void ConfirmaGrupo();
    static void ConfirmaTodosGrupos();

    // Whether the database holds a table of that name (case aside).
    bool ExisteTabela(const QString &tabela);

    // Primary-key columns of a table (cached); empty when it has none.
    QStringList ChavePrimaria(const QString &tabela);
    // Last identity value written by this connection.
    QVariant UltimaIdentidade();

    // For the record sets of the layer.
    QSqlDatabase BaseEscrita() const;
    QSqlDatabase ObtemLeitor();             // a connection that sees a fresh snapshot
    void DevolveLeitor(const QSqlDatabase &leitor);
    bool LeituraSeparada() const;           // read-only sets read on their own connection
    void NotaEscrita();                     // called after each write, for grouping
    [[noreturn]] void LancaErro(const class QSqlError &erro, const QString &sql) const;

    // Checks a database name typed by the user for the embedded engine.
    static void VerificaNomeBaseDados(const QString &nome);

    // Whether a statement writes rows (insert, update, delete).
    static bool EhEscrita(const QString &sql);

private:
    friend class ComandoPreparado;
    // Opens a group before a write, commits it before anything else.
    void PreparaGrupo(bool escrita);
    QSqlDatabase CriaLigacaoQt(bool principal);
    void PreparaSqlite(QSqlDatabase &db);
    void ConfirmaGrupoSemVerificar();

    bool aberta_ = false;
    bool embebida_ = false;
    bool emMemoria_ = false;
    bool transaccao_ = false;
    bool grupoAberto_ = false;
    int escritasNoGrupo_ = 0;
    qint64 inicioGrupo_ = 0;
    QString servidor_, baseDados_, login_, password_;
    QString ficheiro_;              // embedded: the database file
    QString cadeiaOdbc_;            // ODBC: the connection string without the password
    int tempoLigacao_ = 15;
    QString nome_;                  // Qt connection name
    std::vector<QString> leitoresLivres_;
    std::vector<QString> todosLeitores_;
    std::unique_ptr<Dialecto> dialecto_;
    QHash<QString, QStringList> chaves_;
    QSet<ComandoPreparado *> comandos_; // released when the connection closes
};
