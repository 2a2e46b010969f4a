#include "posting/RegistosConvertidos.h"

#include "common/AcessoDados.h"
#include "common/Janela.h"
#include "common/Montante.h"
#include "common/Relatorio.h"
#include "common/Texto.h"
#include "db/ComandoPreparado.h"
#include "db/Dialecto.h"
#include "db/ErroBD.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"
#include "db/Registos.h"

#include <QHash>
#include <QMap>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <vector>

struct EstadoSeccao {
    Ligacao *destino = nullptr;
    Ligacao *staging = nullptr;
    QString chave;
    QString copia;
    QString origemTabela;
    int32_t origemNumero = 0;
    bool origemRegistada = false; // the current staging row has a record already
    // Records of the unit under way, written together when it is confirmed:
    // one statement for many rows costs less than one per row.
    std::vector<std::vector<QVariant>> pendentes;
};

namespace {

const QString NomeTabela = QStringLiteral("RegistosConvertidos");
const QString TabelaCopia = QStringLiteral("IdentidadeCopia");

EstadoSeccao *&EstadoActual()
{
    static EstadoSeccao *estado = nullptr;
    return estado;
}

DefinicaoTabela Definicao()
{
    DefinicaoTabela t;
    t.nome = NomeTabela;
    using T = DefinicaoColuna::Tipo;
    t.colunas = {
        {QStringLiteral("NumRegisto"), T::Identidade, 0, true, true, {}},
        {QStringLiteral("Seccao"), T::Texto, 40, false, true, {}},
        {QStringLiteral("TabelaOrigem"), T::Texto, 40, false, true, {}},
        {QStringLiteral("NumRegistoOrigem"), T::Inteiro, 0, false, true, {}},
        {QStringLiteral("TabelaDestino"), T::Texto, 40, false, true, {}},
        {QStringLiteral("NumRegistoDestino"), T::Inteiro, 0, false, true, {}},
        {QStringLiteral("Copia"), T::Texto, 38, false, false, {}},
    };
    t.indices = {
        {QStringLiteral("IX_RegistosConvertidos_Seccao"), {QStringLiteral("Seccao"), QStringLiteral("TabelaDestino")}},
        // The mend reads the staging rows recorded of one table of one copy.
        {QStringLiteral("IX_RegistosConvertidos_Origem"),
         {QStringLiteral("TabelaOrigem"), QStringLiteral("Copia"), QStringLiteral("NumRegistoOrigem")}},
    };
    return t;
}

DefinicaoTabela DefinicaoCopia()
{
    DefinicaoTabela t;
    t.nome = TabelaCopia;
    using T = DefinicaoColuna::Tipo;
    t.colunas = {
        {QStringLiteral("Copia"), T::Texto, 38, false, true, {}},
        {QStringLiteral("DataCopia"), T::DataHora, 0, false, false, {}},
    };
    return t;
}

// DDL and the rows that go with it whole, so that a crash leaves no table
// without its indexes or its row.
void EmTransaccao(Ligacao &ligacao, const std::function<void()> &trabalho)
{
    ligacao.IniciaTransaccao();
    try {
        trabalho();
        ligacao.ConfirmaTransaccao();
    } catch (...) {
        ligacao.AnulaTransaccao();
        throw;
    }
}

bool TemColuna(Ligacao &ligacao, const QString &tabela, const QString &coluna)
{
    return ligacao.BaseEscrita().record(tabela).contains(coluna);
}

QString CriaIdentidade(Ligacao &staging)
{
    const QString copia = ObtemGUID();
    EmTransaccao(staging, [&] {
        if (!staging.ExisteTabela(TabelaCopia))
            CriaTabela(staging, DefinicaoCopia());
        staging.Executa(QStringLiteral("delete from ") + TabelaCopia);
        staging.Executa(QStringLiteral("insert into ") + TabelaCopia + QStringLiteral(" (Copia, DataCopia) values (?, ?)"),
                        {copia, DataHoraActual(staging)});
    });
    return copia;
}

constexpr std::size_t RegistosPorInsercao = 8;

// An insert of n records.
QString InsercaoRegistos(std::size_t n)
{
    QString sql = QStringLiteral("insert into RegistosConvertidos (Seccao, TabelaOrigem, NumRegistoOrigem, "
                                 "TabelaDestino, NumRegistoDestino, Copia) values ");
    for (std::size_t i = 0; i < n; ++i)
        sql += i == 0 ? QStringLiteral("(?, ?, ?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?, ?, ?)");
    return sql;
}

void EscreveRegistos(EstadoSeccao &e, std::size_t inicio, std::size_t n)
{
    std::vector<QVariant> valores;
    valores.reserve(n * 6);
    for (std::size_t i = inicio; i < inicio + n; ++i)
        valores.insert(valores.end(), e.pendentes[i].begin(), e.pendentes[i].end());
    e.destino->Preparado(InsercaoRegistos(n)).Executa(valores);
}

// Writes the unit's records: inside its savepoint, so they go with its rows.
void DescarregaRegistos(EstadoSeccao &e)
{
    // The rest in one statement too: a document has mostly fewer records than
    // a full statement holds.
    for (std::size_t i = 0; i < e.pendentes.size(); i += RegistosPorInsercao)
        EscreveRegistos(e, i, std::min(RegistosPorInsercao, e.pendentes.size() - i));
    e.pendentes.clear();
}

void Regista(const QString &tabelaDestino, int64_t numDestino)
{
    EstadoSeccao *e = EstadoActual();
    if (!e || e->origemTabela.isEmpty())
        return;
    e->pendentes.push_back({e->chave, e->origemTabela, QVariant(e->origemNumero), tabelaDestino,
                            QVariant(static_cast<qlonglong>(numDestino)), e->copia});
    e->origemRegistada = true;
    // Outside a unit a group of writes may commit before the unit's end would
    // come: the record goes with its row at once.
    if (!e->destino->EmUnidade() || e->pendentes.size() >= 4 * RegistosPorInsercao)
        DescarregaRegistos(*e);
}

std::vector<int32_t> Inteiros(Ligacao &ligacao, const QString &sql, const QVariantList &parametros)
{
    std::vector<int32_t> r;
    Registos q;
    q.Abre(ligacao, sql, Registos::Modo::Leitura, parametros);
    for (; !q.Fim(); q.MoveSeguinte())
        r.push_back(q.Valor(0).toInt());
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
    return r;
}

// What a delete removed besides the section's own rows, said once it is committed.
struct Consequencias {
    QStringList linhas;             // report lines, in order
    QStringList tabelasStaging;     // staging tables whose marks a removed record held
    bool documentosRemovidos = false;
};

// A document's key as the allocations name it (type, year, number), compared
// as the server compares text: trailing blanks and case aside.
QString ChaveDocumento(const QVariant &tipo, const QVariant &ano, const QVariant &numero)
{
    return ChaveComoBD(tipo.toString()) + QLatin1Char('\x1f') + ChaveComoBD(ano.toString()) + QLatin1Char('\x1f')
           + ChaveComoBD(numero.toString());
}

// The allocations that link a document the section's delete removes: an
// allocation left behind would point at a document that no longer exists, and
// the document converted again would be open and allocated at once. One
// recorded by an allocation row goes with its records, so that its staging
// row is set back and that row converts it again; one made after the
// conversion (the allocation tabs) lowered both balances: the document that
// stays gets its part back.
void DesligaAtribuicoes(Ligacao &destino, const QString &chave, const QString &tabelaDocumentos,
                        const QString &cliFor, Consequencias &c)
{
    QSet<QString> removidos;
    {
        Registos r;
        r.Abre(destino,
               QStringLiteral("select Tipo, Ano, Numero, Afecta from ") + tabelaDocumentos
                   + QStringLiteral(" where NumRegisto in (select NumRegistoDestino from RegistosConvertidos "
                                    "where Seccao = ? and TabelaDestino = ?)"),
               Registos::Modo::Leitura, {chave, tabelaDocumentos});
        for (; !r.Fim(); r.MoveSeguinte()) {
            removidos.insert(ChaveDocumento(r.Valor(0), r.Valor(1), r.Valor(2)));
            // The documents whose balances the allocation check and tabs work on.
            const QString afecta = r.Valor(3).toString().trimmed().toUpper();
            if (afecta != QLatin1String("NA") && afecta != QLatin1String("S+") && afecta != QLatin1String("S-"))
                c.documentosRemovidos = true;
        }
    }
    if (removidos.isEmpty())
        return;

    struct Origem {
        QString seccao, tabela;
        int32_t numero = 0;
    };
    QHash<qlonglong, Origem> registadas;
    {
        Registos r;
        r.Abre(destino,
               QStringLiteral("select NumRegistoDestino, Seccao, TabelaOrigem, NumRegistoOrigem from RegistosConvertidos "
                              "where TabelaDestino = 'Atribui'"),
               Registos::Modo::Leitura);
        for (; !r.Fim(); r.MoveSeguinte())
            registadas.insert(r.Valor(0).toLongLong(), {r.Valor(1).toString(), r.Valor(2).toString(), r.Valor(3).toInt()});
    }

    struct Atribuicao {
        qlonglong numRegisto;
        QVariant tipo[2], ano[2], num[2];
        QVariant valor, terceiro;
    };
    std::vector<Atribuicao> ligadas;
    {
        Registos r;
        r.Abre(destino,
               QStringLiteral("select NumRegisto, Tipo0, Ano0, Num0, Tipo1, Ano1, Num1, Avalor, Terceiro from Atribui "
                              "where CliFor = ?"),
               Registos::Modo::Leitura, {cliFor});
        for (; !r.Fim(); r.MoveSeguinte()) {
            Atribuicao a{r.Valor(0).toLongLong(), {r.Valor(1), r.Valor(4)}, {r.Valor(2), r.Valor(5)},
                         {r.Valor(3), r.Valor(6)}, r.Valor(7), r.Valor(8)};
            if (removidos.contains(ChaveDocumento(a.tipo[0], a.ano[0], a.num[0]))
                || removidos.contains(ChaveDocumento(a.tipo[1], a.ano[1], a.num[1])))
                ligadas.push_back(a);
        }
    }

    for (const Atribuicao &a : ligadas) {
        auto registada = registadas.constFind(a.numRegisto);
        if (registada != registadas.cend()) {
            destino.Executa(QStringLiteral("delete from RegistosConvertidos where Seccao = ? and TabelaOrigem = ? "
                                           "and NumRegistoOrigem = ?"),
                            {registada->seccao, registada->tabela, QVariant(registada->numero)});
            if (!c.tabelasStaging.contains(registada->tabela, Qt::CaseInsensitive))
                c.tabelasStaging << registada->tabela;
        } else {
            for (int lado = 0; lado < 2; ++lado) {
                if (removidos.contains(ChaveDocumento(a.tipo[lado], a.ano[lado], a.num[lado])))
                    continue;
                destino.Executa(QStringLiteral("update ") + tabelaDocumentos
                                    + QStringLiteral(" set SaldoDoc = SaldoDoc + ? where Tipo = ? and Ano = ? and Numero = ?"),
                                {Montante::DeVariant(a.valor).ParaVariant(), a.tipo[lado], a.ano[lado], a.num[lado]});
            }
        }
        destino.Executa(QStringLiteral("delete from Atribui where NumRegisto = ?"), {QVariant(a.numRegisto)});
        c.linhas << QStringLiteral("Atribuição Eliminada-> ") + a.terceiro.toString() + QStringLiteral(" ")
                        + a.tipo[0].toString() + QStringLiteral(" nº ") + a.num[0].toString() + QLatin1Char('/')
                        + a.ano[0].toString() + QStringLiteral(" - ") + a.tipo[1].toString() + QStringLiteral(" nº ")
                        + a.num[1].toString() + QLatin1Char('/') + a.ano[1].toString() + QStringLiteral(" Valor ")
                        + Montante::DeVariant(a.valor).ParaTexto();
    }
}

// The sections, other than the current one, whose records of another copy
// name one of the staging tables; the current one when its own records are
// of another copy.
QStringList SeccoesDeOutraCopia(Ligacao &destino, const QString &chave, const QString &copia,
                                const QStringList &tabelasStaging)
{
    QString sql = QStringLiteral("select distinct Seccao from RegistosConvertidos where (Copia <> ? or Copia is null) "
                                 "and (Seccao = ?");
    QVariantList parametros{copia, chave};
    for (const QString &t : tabelasStaging) {
        sql += QStringLiteral(" or TabelaOrigem = ?");
        parametros << t.toUpper();
    }
    sql += QLatin1Char(')');
    QStringList seccoes;
    Registos r;
    r.Abre(destino, sql, Registos::Modo::Leitura, parametros);
    for (; !r.Fim(); r.MoveSeguinte())
        seccoes << r.Valor(0).toString();
    seccoes.sort();
    return seccoes;
}

void RecusaOutraCopia(const QString &chave, const QStringList &seccoes)
{
    const QString texto =
        QStringLiteral("Os ficheiros DBF foram copiados de novo para a base de dados intermédia depois da conversão de ")
        + seccoes.join(QStringLiteral(", ")) + QStringLiteral(": ") + chave
        + QStringLiteral(" não foi convertida. Execute de novo essas linhas com a opção \"Eliminar os registos "
                         "existentes na tabela destino\".");
    EscreveRelatorio(QStringLiteral("Não Convertido-> ") + texto);
    frmConversor().Mensagem(texto, JanelaConversor::Icone::Exclamacao);
}

} // namespace

void PreparaRegistosConvertidos(Ligacao &destino)
{
    if (!destino.ExisteTabela(NomeTabela)) {
        EmTransaccao(destino, [&] { CriaTabela(destino, Definicao()); });
        return;
    }
    // A table written before staging copies had an identity.
    if (!TemColuna(destino, NomeTabela, QStringLiteral("Copia"))) {
        const DefinicaoTabela t = Definicao();
        const DefinicaoColuna *copia = t.Coluna(QStringLiteral("Copia"));
        const Dialecto &d = destino.dialecto();
        EmTransaccao(destino, [&] {
            destino.Executa(QStringLiteral("alter table ") + NomeTabela + QStringLiteral(" add ")
                            + d.Identificador(copia->nome) + QLatin1Char(' ') + d.TipoTexto(copia->nome, copia->tamanho)
                            + QStringLiteral(" NULL"));
            destino.Executa(d.CriaIndice(t.indices.at(1).nome, NomeTabela, t.indices.at(1).colunas));
        });
    }
}

QString IdentidadeCopia(Ligacao &staging, Ligacao &destino)
{
    if (staging.ExisteTabela(TabelaCopia)) {
        const QString copia =
            LeValorSQL(staging, QStringLiteral("select Copia from ") + TabelaCopia, QStringLiteral("Copia"), false).toString();
        if (!copia.trimmed().isEmpty())
            return copia;
    }
    const QString copia = CriaIdentidade(staging);
    PreparaRegistosConvertidos(destino);
    destino.Executa(QStringLiteral("update RegistosConvertidos set Copia = ? where Copia is null"), {copia});
    return copia;
}

void RegistaNovaCopia(Ligacao &staging)
{
    CriaIdentidade(staging);
}

SeccaoConversao::SeccaoConversao(Ligacao &destino, Ligacao &staging, const QString &chave) : anterior_(EstadoActual())
{
    PreparaRegistosConvertidos(destino);
    auto e = std::make_unique<EstadoSeccao>();
    e->destino = &destino;
    e->staging = &staging;
    e->chave = chave.toUpper();
    e->copia = IdentidadeCopia(staging, destino);
    EstadoActual() = e.release();
}

SeccaoConversao::~SeccaoConversao()
{
    delete EstadoActual();
    EstadoActual() = anterior_;
}

bool IniciaSeccao(bool eliminar, const QStringList &tabelasStaging, const std::function<void()> &avisa)
{
    EstadoSeccao *e = EstadoActual();
    if (!e)
        throw ErroBD(ErrosBD::Generico, QStringLiteral("Conversão sem secção"));
    if (eliminar) {
        if (avisa)
            avisa();
        EliminaConvertidos(*e->destino, *e->staging, e->chave);
    }
    // Rows converted from another copy cannot be told apart from this copy's
    // rows by their number: converting now could write them a second time.
    // With the delete option the section's own went just above; another
    // section's still bar a run without it.
    const QStringList outras = SeccoesDeOutraCopia(*e->destino, e->chave, e->copia, eliminar ? QStringList() : tabelasStaging);
    if (!outras.isEmpty()) {
        RecusaOutraCopia(e->chave, outras);
        return false;
    }
    AcertaMarcas(*e->destino, *e->staging, tabelasStaging);
    return true;
}

QSet<int32_t> OrigensRegistadas(const QString &tabelaStaging)
{
    QSet<int32_t> r;
    EstadoSeccao *e = EstadoActual();
    if (!e)
        return r;
    Registos q;
    q.Abre(*e->destino,
           QStringLiteral("select NumRegistoOrigem from RegistosConvertidos where Seccao = ? and TabelaOrigem = ? "
                          "and Copia = ?"),
           Registos::Modo::Leitura, {e->chave, tabelaStaging.toUpper(), e->copia});
    for (; !q.Fim(); q.MoveSeguinte())
        r.insert(q.Valor(0).toInt());
    return r;
}

OrigemConversao::OrigemConversao(const QString &tabelaStaging, int32_t numRegisto)
{
    EstadoSeccao *e = EstadoActual();
    if (!e)
        return;
    tabela_ = std::exchange(e->origemTabela, tabelaStaging.toUpper());
    numRegisto_ = std::exchange(e->origemNumero, numRegisto);
    registada_ = std::exchange(e->origemRegistada, false);
}

OrigemConversao::~OrigemConversao()
{
    EstadoSeccao *e = EstadoActual();
    if (!e)
        return;
    e->origemTabela = tabela_;
    e->origemNumero = numRegisto_;
    e->origemRegistada = registada_;
}

void RegistaDestino(const QString &tabelaDestino, int64_t numRegisto)
{
    Regista(tabelaDestino, numRegisto);
}

void MarcaConvertido(Ligacao &staging, const QString &tabelaStaging, int32_t numRegisto)
{
    // Once per converted row: prepared once per connection and table.
    staging.Preparado(QStringLiteral("Update ") + staging.dialecto().Identificador(tabelaStaging)
                      + QStringLiteral(" set Convertido='S' where NumRegisto=?"))
        .Executa({QVariant(numRegisto)});
    // A row that wrote target rows is recorded by them; one that wrote
    // nothing gets a record of its own, so that it counts as converted.
    EstadoSeccao *e = EstadoActual();
    if (e && e->origemRegistada && e->origemTabela == tabelaStaging.toUpper() && e->origemNumero == numRegisto)
        return;
    OrigemConversao origem(tabelaStaging, numRegisto);
    Regista(QString(), 0);
}

void EliminaConvertidos(Ligacao &destino, Ligacao &staging, const QString &chaveSeccao)
{
    PreparaRegistosConvertidos(destino);
    const QString chave = chaveSeccao.toUpper();
    const QString copia = IdentidadeCopia(staging, destino);
    const Dialecto &dd = destino.dialecto();

    Consequencias c;
    QStringList tabelasDestino;
    {
        Registos r;
        r.Abre(destino, QStringLiteral("select distinct TabelaOrigem from RegistosConvertidos where Seccao = ? and Copia = ?"),
               Registos::Modo::Leitura, {chave, copia});
        for (; !r.Fim(); r.MoveSeguinte())
            c.tabelasStaging << r.Valor(0).toString();
        r.Abre(destino, QStringLiteral("select distinct TabelaDestino from RegistosConvertidos where Seccao = ?"),
               Registos::Modo::Leitura, {chave});
        for (; !r.Fim(); r.MoveSeguinte()) {
            const QString t = r.Valor(0).toString();
            if (!t.isEmpty())
                tabelasDestino << t;
        }
    }

    // The target rows and their records go together: the record stays the
    // truth of what is converted whatever happens next.
    EmTransaccao(destino, [&] {
        for (const QString &t : tabelasDestino) {
            if (t.compare(QLatin1String("MovCliente"), Qt::CaseInsensitive) == 0)
                DesligaAtribuicoes(destino, chave, t, QStringLiteral("C"), c);
            else if (t.compare(QLatin1String("MovFornece"), Qt::CaseInsensitive) == 0)
                DesligaAtribuicoes(destino, chave, t, QStringLiteral("F"), c);
        }
        for (const QString &t : tabelasDestino)
            destino.Executa(QStringLiteral("delete from ") + dd.Identificador(t)
                                + QStringLiteral(" where NumRegisto in (select NumRegistoDestino from RegistosConvertidos "
                                                 "where Seccao = ? and TabelaDestino = ?)"),
                            {chave, t});
        destino.Executa(QStringLiteral("delete from RegistosConvertidos where Seccao = ?"), {chave});
    });

    for (const QString &linha : std::as_const(c.linhas))
        EscreveRelatorio(linha);
    if (!c.linhas.isEmpty())
        EscreveRelatorio(QStringLiteral("Atribuições Eliminadas com os documentos de ") + chave
                         + QStringLiteral(": converta de novo as linhas das Atribuições e execute de novo as "
                                          "Atribuições Indirectas e o Passo 6."));
    else if (c.documentosRemovidos)
        EscreveRelatorio(QStringLiteral("Documentos de ") + chave
                         + QStringLiteral(" eliminados e convertidos de novo: se já executou o Passo 6 ou as "
                                          "Atribuições Indirectas, execute-os de novo."));

    AcertaMarcas(destino, staging, c.tabelasStaging, true);
}

void AcertaMarcas(Ligacao &destino, Ligacao &staging, const QStringList &tabelasStaging, bool soRepoe)
{
    if (tabelasStaging.isEmpty())
        return;
    PreparaRegistosConvertidos(destino);
    const QString copia = IdentidadeCopia(staging, destino);
    const Dialecto &ds = staging.dialecto();

    QStringList feitas;
    for (const QString &nome : tabelasStaging) {
        const QString tabela = nome.toUpper();
        if (feitas.contains(tabela) || !staging.ExisteTabela(tabela))
            continue;
        feitas << tabela;
        const std::vector<int32_t> registadas =
            Inteiros(destino,
                     QStringLiteral("select NumRegistoOrigem from RegistosConvertidos where TabelaOrigem = ? "
                                    "and Copia = ?"),
                     {tabela, copia});
        const std::vector<int32_t> marcadas =
            Inteiros(staging, QStringLiteral("select NumRegisto from ") + ds.Identificador(tabela)
                                  + QStringLiteral(" where Convertido = 'S'"),
                     {});
        std::vector<int32_t> paraS, paraN;
        if (!soRepoe)
            std::set_difference(registadas.begin(), registadas.end(), marcadas.begin(), marcadas.end(),
                                std::back_inserter(paraS));
        std::set_difference(marcadas.begin(), marcadas.end(), registadas.begin(), registadas.end(),
                            std::back_inserter(paraN));
        if (paraS.empty() && paraN.empty())
            continue;
        EmTransaccao(staging, [&] {
            for (const auto &[valor, linhas] : {std::pair{QStringLiteral("S"), &paraS}, std::pair{QStringLiteral("N"), &paraN}}) {
                if (linhas->empty())
                    continue;
                ComandoPreparado marca(staging, QStringLiteral("Update ") + ds.Identificador(tabela)
                                                    + QStringLiteral(" set Convertido=? where NumRegisto=?"));
                for (int32_t n : *linhas)
                    marca.Executa({valor, QVariant(n)});
            }
        });
    }
}

UnidadeConversao::UnidadeConversao(Ligacao &destino, Ligacao *staging)
{
    auto livre = [](Ligacao &l) { return !l.EmUnidade() && !l.EmTransaccao(); };
    if (livre(destino)) {
        destino.IniciaUnidade();
        destino_ = &destino;
    }
    if (staging && staging != &destino && livre(*staging)) {
        try {
            staging->IniciaUnidade();
        } catch (...) {
            if (destino_)
                destino_->AnulaUnidade();
            throw;
        }
        staging_ = staging;
    }
    if (destino_ || staging_)
        larguras_.emplace();
}

UnidadeConversao::~UnidadeConversao()
{
    // Not confirmed: an error left the unit half written; nothing of it stays.
    if (EstadoSeccao *e = EstadoActual(); e && destino_ == e->destino)
        e->pendentes.clear();
    if (larguras_ && !confirmada_)
        larguras_->Repoe();
    for (Ligacao *l : {destino_, staging_}) {
        if (!l)
            continue;
        try {
            if (l->EstaAberta())
                l->AnulaUnidade();
        } catch (...) {
        }
    }
}

void UnidadeConversao::Confirma()
{
    // The target first: the marks follow the record.
    if (destino_) {
        if (EstadoSeccao *e = EstadoActual(); e && destino_ == e->destino)
            DescarregaRegistos(*e);
        std::exchange(destino_, nullptr)->ConfirmaUnidade();
    }
    if (staging_) {
        std::exchange(staging_, nullptr)->ConfirmaUnidade();
    }
    confirmada_ = true;
}
