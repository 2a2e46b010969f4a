#pragma once

#include "db/ValorBD.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>
#include <source_location>
#include <vector>

class Ligacao;

// Description of one field of a record set.
struct InfoCampo {
    QString nome;
    QMetaType tipo;
    int tamanho = -1; // defined size where the engine says it, else -1
};

// A record set, as the conversion code expects of one:
// - read-only forward: a snapshot of the rows when it was opened, whatever the
//   command writes meanwhile through the same connection, and never in the way
//   of those writes. On SQLite it streams from a second connection under WAL.
//   On SQL Server it streams from a second connection only where the database
//   keeps row versions, reading without locks (the staging database, which the
//   program creates so, readers in SNAPSHOT isolation); on a database that
//   keeps none (the target, whose settings are its owner's) the rows are read
//   in full when the set opens, so that no reader holds a lock that the
//   command's next write would wait on for ever. Inside a transaction the rows
//   are read in full on the command's own connection;
// - read at once (LeituraCompleta): the same, its rows read in full when it is
//   opened, so that it holds nothing open while the command writes (for the
//   small reads a command keeps while it writes: a read left open on the
//   embedded engine keeps its log from being reset, and every commit after it
//   pays for that);
// - for update: the rows of a query on one table, changed, added and deleted
//   by the table's key (by its identity column where it has no key) with
//   parameterised statements. A row added reads back what the table gave it
//   (its identity, its defaults).
class Registos {
public:
    enum class Modo { Leitura, LeituraCompleta, Actualizacao };

    Registos() = default;
    ~Registos();
    Registos(const Registos &) = delete;
    Registos &operator=(const Registos &) = delete;

    // fonte: a complete query or a table name. Throws ErroBD.
    void Abre(Ligacao &ligacao, const QString &fonte, Modo modo = Modo::Leitura,
              const QVariantList &parametros = {},
              const std::source_location &origem = std::source_location::current());
    void Fecha();
    bool EstaAberto() const { return aberto_; }

    bool Fim() const;          // EOF
    bool Inicio() const;       // BOF
    void MovePrimeiro();
    void MoveSeguinte();

    int NumeroCampos() const { return static_cast<int>(campos_.size()); }
    InfoCampo Campo(int indice) const;
    int IndiceCampo(const QString &nome) const; // -1 when absent
    bool TemCampo(const QString &nome) const { return IndiceCampo(nome) >= 0; }

    // Values; a database Null is a null QVariant. Throws ErroBD for a missing
    // field or when there is no current row.
    QVariant Valor(const QString &nome) const;
    QVariant Valor(int indice) const;

    // Update mode only.
    void AdicionaNovo();
    void DefineValor(const QString &nome, const QVariant &valor);
    void Actualiza();
    void Elimina();

private:
    void CarregaCampos(const class QSqlRecord &rec);
    void VerificaActual() const;
    void LeLinha();
    QString Tabela() const { return tabela_; }
    QVariant ValorActual(int i) const;
    QString CondicaoLinhaActual(QVariantList &valores) const;
    void LeNovaLinha(std::vector<QVariant> &linha, const QStringList &onde, const QVariantList &valores);

    Ligacao *ligacao_ = nullptr;
    Modo modo_ = Modo::Leitura;
    bool aberto_ = false;
    bool fim_ = true;
    bool inicio_ = true;
    std::vector<InfoCampo> campos_;
    std::vector<LeituraColuna> leituras_; // how each column's values are read back

    // read-only: a live forward query on a reader connection, or rows read at once
    std::unique_ptr<QSqlQuery> consulta_;
    QSqlDatabase leitor_;
    bool temLeitor_ = false;
    std::vector<QVariant> linhaActual_;

    // update mode (and read-only sets read at once)
    std::vector<std::vector<QVariant>> linhas_;
    std::size_t posicao_ = 0;
    bool materializado_ = false;
    QString tabela_;
    QStringList chave_;
    std::optional<std::vector<QVariant>> novaLinha_;
    std::vector<bool> alterados_;
};
