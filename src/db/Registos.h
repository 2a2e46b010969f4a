#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>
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
//   command writes meanwhile through the same connection;
// - for update: the rows of a query on one table, changed, added and deleted
//   by the table's key with parameterised statements.
class Registos {
public:
    enum class Modo { Leitura, Actualizacao };

    Registos() = default;
    ~Registos();
    Registos(const Registos &) = delete;
    Registos &operator=(const Registos &) = delete;

    // fonte: a complete query or a table name. Throws ErroBD.
    void Abre(Ligacao &ligacao, const QString &fonte, Modo modo = Modo::Leitura,
              const QVariantList &parametros = {});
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
    QVariant Normaliza(const QVariant &v) const;
    void VerificaActual() const;
    void LeLinha();
    QString Tabela() const { return tabela_; }
    QVariant ValorActual(int i) const;
    QString CondicaoLinhaActual(QVariantList &valores) const;

    Ligacao *ligacao_ = nullptr;
    Modo modo_ = Modo::Leitura;
    bool aberto_ = false;
    bool fim_ = true;
    bool inicio_ = true;
    std::vector<InfoCampo> campos_;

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
