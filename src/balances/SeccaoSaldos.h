#pragma once

#include "common/Montante.h"
#include "exactlyonce/NumerosConvertidos.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <optional>

class PaginaServidor;

class Ligacao;
class Registos;

// What one call of ConverteSaldosIniciais works with: the key (upper case),
// the delete option, the two connections, and the opening date once read.
struct ContextoSaldos {
    const QString &Tabela;
    int16_t Eliminar;
    Ligacao &staging;
    Ligacao &destino;
    QString ano;  // AnoCalculo as read
    QString data; // ano + "-01-01"

    // ParamGeral's type settings as read, and those already reported as
    // naming no movement type.
    QHash<QString, QString> definicoes;
    QSet<QString> tiposEmFalta;

    // The balance rows whose opening document an earlier run posted: a run
    // without the delete option passes them by.
    QSet<int32_t> lancados;
};

// The movement type of one opening document, as LeTipoMovimento hands it
// back, with the next number of its series.
struct TipoAbertura {
    QString codigo;
    QString afectaCli = QStringLiteral("NA");
    QString afectaFor = QStringLiteral("NA");
    QString afectaStk = QStringLiteral("NA");
    QString afectaBan = QStringLiteral("NA");
    QString afectaCaixa = QStringLiteral("NA");
    QString modulo;
    int16_t afectaIva = 0;
    QString numero;
    NumeroChave numeroChave; // the number under the document's key, recorded with it
};

// An entity as the target knows it: its code (a client, supplier, box, bank)
// and, for a bank, the account; whether the target holds it, and how the
// report names it ("Cliente 0000000123").
struct EntidadeSaldo {
    QString codigo;
    QString conta;
    bool existe = false;
    QString nome;
};

// The latest year's row of an entity in a staging balance table.
struct SaldoAnual {
    int32_t numRegisto = 0;
    Montante saldo; // debits 0 to 12 less credits 0 to 12
};

// One of the sections that post one document per entity with a balance
// (clients, suppliers, other creditors, cash boxes, bank accounts); each
// states only its own specifics.
struct SeccaoSaldos {
    QString tabelaMestre;   // "ZdCl01": the entities, read in order of Codi
    QString tabelaSaldos;   // "ZdCl02": their yearly balances
    QString textoElimina;   // status of the delete option
    QString textoEstado;    // "Saldo Inicial de Clientes -> ", before each posting
    QString tipoDebito;     // the ParamGeral settings of a positive balance
    QString tipoCredito;    // and of a negative one
    QString tabelaDocumentos; // "MovCliente": where the documents go, numbered by the type's series

    // The entity of a master row as the target knows it.
    std::function<EntidadeSaldo(ContextoSaldos &ctx, Registos &mestre)> localiza;
    // Posts the document of the amount (always positive) under the type.
    std::function<void(ContextoSaldos &ctx, const EntidadeSaldo &entidade, const TipoAbertura &tipo,
                       const Montante &valor)>
        lanca;
};

// The year, the delete option, the bar; then per master row: its entity, its
// latest balance, the type of its sign, the status line and the document.
// An entity the target lacks is skipped, and named when it had a balance.
void ExecutaSeccaoSaldos(ContextoSaldos &ctx, const SeccaoSaldos &seccao);

// The sections.
void SaldosClientes(ContextoSaldos &ctx);
void SaldosFornecedores(ContextoSaldos &ctx);
void SaldosOutrosCredores(ContextoSaldos &ctx);
void SaldosProdutos(ContextoSaldos &ctx);
void SaldosCaixas(ContextoSaldos &ctx);
void SaldosBancos(ContextoSaldos &ctx);

// Steps shared by every section, for those that cannot follow the loop whole.

// AnoCalculo: false, after "Sem ano de Calculo definido!", when it is blank
// (or Null); otherwise the opening date and year are set.
bool LeAnoCalculo(ContextoSaldos &ctx);
// The start of a section: with the delete option, the status line, then
// exactly the opening documents the section recorded in earlier runs,
// whatever table they share; the balance rows already posted. False when
// nothing may be posted (records of another staging copy, said to the user).
bool IniciaSaldos(ContextoSaldos &ctx, const QString &textoEstado, const QString &tabelaSaldos);
// The progress bar for the master table's rows, at 0.
void PreparaBarra(ContextoSaldos &ctx, const QString &tabelaMestre);
// The master table's rows in order of Codi.
void AbreMestre(ContextoSaldos &ctx, Registos &mestre, const QString &tabelaMestre);
// One step of the bar, and a yield to the window.
void AvancaEntidade();

// A source code as the master conversion stored it: trimmed, apostrophes
// replaced; filled on the left to the width when that is above 0 (a longer
// code raises it). Nothing for a code longer than the target's column
// (tamanhoColuna, 0 when not known; counted in the target's code page), which
// the master conversion made no entity of: the width stays as it was.
std::optional<QString> CodigoMestre(const QString &prefixo, const QVariant &codi, int16_t &largura,
                                    int tamanhoColuna, const PaginaServidor &pagina);
// How the report names an entity whose code is too long for the target.
QString NomeCodigoLongo(const QString &nome, const QString &prefixo, const QVariant &codi, int tamanhoColuna);

// An opening balance the target has no entity for: named in the report, so
// that it does not vanish unseen.
void RelataEntidadeEmFalta(const QString &nome, const QString &tabelaSaldos, int32_t numRegisto);

// Whether a target master table holds the code (its Codigo).
bool ExisteCodigo(Ligacao &destino, const QString &tabela, const QString &codigo);

// The latest year's row of the entity (and warehouse) by Codi as stored;
// nothing when there is none.
std::optional<SaldoAnual> LeSaldoAnual(ContextoSaldos &ctx, const QString &tabelaSaldos, const QVariant &codi,
                                       const QVariant &depa = QVariant());

// A ParamGeral type setting, read once per section. A Null setting is a data
// error.
QString LeDefinicaoTipo(ContextoSaldos &ctx, const QString &coluna);

// The type that a ParamGeral setting names, with its next number. Nothing
// when the setting is blank, or when it names no movement type (reported
// once per section).
std::optional<TipoAbertura> LeTipoAbertura(ContextoSaldos &ctx, const QString &coluna);

// The number of the opening document of an entity: the one its first posting
// gave it, else the next free one (exactlyonce/NumerosConvertidos.h). Its key
// in the section: the source's code of the entity as the master table holds
// it (`origem`, and the warehouse as the balance holds it after it), so that
// no code width of the run changes it. `entidade`: the key earlier versions
// recorded it under, the entity's code as the target knows it, and the
// account or warehouse after it.
void NumeraAbertura(ContextoSaldos &ctx, TipoAbertura &tipo, const QString &tabelaDocumentos,
                    const QString &tabelaSaldos, const QStringList &origem, const QStringList &entidade);

// Whether the type's series can number the opening document of a balance
// row; one it cannot is named with the row and left unposted.
bool SerieNumeraSaldo(ContextoSaldos &ctx, const TipoAbertura &tipo, const QString &tabelaDocumentos,
                      const QString &tabelaSaldos, int32_t numRegisto);

// Runs one posting as a unit, recorded under the balance row it comes from,
// with the number of its key; an error names that row. A row an earlier run
// posted is passed by.
void LancaUnidade(ContextoSaldos &ctx, const QString &tabelaSaldos, int32_t numRegisto, const TipoAbertura &tipo,
                  const std::function<void()> &lanca);
