#include "exactlyonce/DatasPrecosProdutos.h"

#include "common/Montante.h"
#include "common/Texto.h"
#include "db/ComandoPreparado.h"
#include "db/Dialecto.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"
#include "exactlyonce/DependenciasLinhas.h"
#include "exactlyonce/EmTransaccao.h"
#include "exactlyonce/RegistosConvertidos.h"

#include <QSqlRecord>

#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace {

const QString NomeTabela = QStringLiteral("DatasPrecosProdutos");

// The rows of the table list that post stock entries, in the list's order.
const QStringList &SeccoesComEntradas()
{
    static const QStringList seccoes = LinhasQueDefinemPrecos();
    return seccoes;
}
const QString SeccaoAbertura = QStringLiteral("ZDPR02");
const QString SeccaoSobrantes = QStringLiteral("MOVPRODUTO_INCONSISTENCIA");

int OrdemSeccao(const QString &seccao)
{
    int i = 0;
    for (const QString &s : SeccoesComEntradas()) {
        if (seccao.compare(s, Qt::CaseInsensitive) == 0)
            return i;
        ++i;
    }
    return i;
}

// Where an entry stands among a product's entries.
struct Ordem {
    QString data;
    int seccao = 0;
    qint64 origem = 0;
    bool operator<(const Ordem &o) const
    {
        return std::tie(data, seccao, origem) < std::tie(o.data, o.seccao, o.origem);
    }
};

// A row of the table. Seccao: a row's key for the latest entry of its group;
// empty for the prices before any entry (dated before every entry); Null for a
// row of an earlier version (the date alone: of one day it counts before every
// row's entries, the opening stock's as the opening stock's).
struct Linha {
    qint64 numRegisto = 0;
    QVariant seccao;
    QString cliFor, data;
    bool abertura = false;
    qint64 origem = 0;
    PrecosEntrada precos;

    bool Antiga() const { return seccao.isNull(); }
    bool Base() const { return !Antiga() && seccao.toString().isEmpty(); }
    Ordem Posicao() const
    {
        if (Base())
            return {QString(), -2, 0};
        if (Antiga())
            return {data, abertura ? OrdemSeccao(SeccaoAbertura) : -1, 0};
        return {data, OrdemSeccao(seccao.toString()), origem};
    }
};

const QString Colunas = QStringLiteral("NumRegisto, Seccao, CliFor, Data, Abertura, NumRegistoOrigem, UltPrecoCompra, "
                                       "UltPrecoCusto, PrecoMedioCusto");

// A money value as stored, read back to four decimals; Null stays Null.
QVariant Preco(const QVariant &v)
{
    return v.isNull() ? QVariant() : Montante::DeVariant(v).ParaVariant();
}

Linha LeLinha(const std::vector<QVariant> &v, std::size_t i = 0)
{
    Linha l;
    l.numRegisto = v[i].toLongLong();
    l.seccao = v[i + 1].isNull() ? QVariant() : QVariant(v[i + 1].toString());
    l.cliFor = v[i + 2].toString();
    l.data = v[i + 3].toString();
    l.abertura = v[i + 4].toInt() != 0;
    l.origem = v[i + 5].toLongLong();
    l.precos = {Preco(v[i + 6]), Preco(v[i + 7]), Preco(v[i + 8])};
    return l;
}

const Linha *Ultima(const std::vector<const Linha *> &linhas)
{
    const Linha *r = nullptr;
    for (const Linha *l : linhas)
        if (!r || !(l->Posicao() < r->Posicao()))
            r = l;
    return r;
}

// Empty text, not Null: a null QString reaches the database as Null.
QString Texto(const QString &t)
{
    return t.isNull() ? QStringLiteral("") : t;
}

void InsereLinha(Ligacao &destino, const QString &codigo, const QString &seccao, const QString &cliFor,
                 const QString &data, qint64 origem, const PrecosEntrada &p)
{
    destino
        .Preparado(QStringLiteral("insert into DatasPrecosProdutos (Codigo, Data, Abertura, Seccao, CliFor, "
                                  "NumRegistoOrigem, UltPrecoCompra, UltPrecoCusto, PrecoMedioCusto) "
                                  "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"))
        .Executa({codigo, Texto(data), seccao == SeccaoAbertura ? 1 : 0, Texto(seccao), Texto(cliFor), QVariant(origem),
                  p.compra, p.custo, p.medio});
}

// A row's place among a product's entries (Linha::Posicao), for the server to
// compare them by; the columns of the table named `tabela` ("d."), or unnamed.
QString OrdemSql(const QString &tabela = QString())
{
    QString s = QStringLiteral("(case when %1Seccao is null then case when %1Abertura=1 then %2 else -1 end "
                               "when %1Seccao='' then -2")
                    .arg(tabela)
                    .arg(OrdemSeccao(SeccaoAbertura));
    int i = 0;
    for (const QString &seccao : SeccoesComEntradas())
        s += QStringLiteral(" when %1Seccao='%2' then %3").arg(tabela, seccao).arg(i++);
    return s + QStringLiteral(" else %1 end)").arg(i);
}

// An entry's group, and the rows that come after the entry: a few, whatever
// the product's history. Built once: a line runs it, with its values.
const QString &EntradasDoGrupoEDepois()
{
    static const QString sql = [] {
        const QString ordem = OrdemSql();
        return QStringLiteral("select ") + Colunas
               + QStringLiteral(" from DatasPrecosProdutos where Codigo=? and ((Seccao=? and CliFor=?) or Data>? or "
                                "(Data=? and (")
               + ordem + QStringLiteral(">? or (") + ordem
               + QStringLiteral("=? and coalesce(NumRegistoOrigem,0)>?))))");
    }();
    return sql;
}

// The product's latest row up to the list's row given: the one no other row
// up to it comes after (by date, the list's row, the source row, the row
// written last). Asked so rather than by an order and its first row, which
// the engine sorts in a table of its own opened for each line. Built once.
const QString &UltimaAte()
{
    static const QString sql = [] {
        const QString d = OrdemSql(QStringLiteral("d.")), e = OrdemSql(QStringLiteral("e."));
        const QString od = QStringLiteral("coalesce(d.NumRegistoOrigem,0)"),
                      oe = QStringLiteral("coalesce(e.NumRegistoOrigem,0)");
        return QStringLiteral("select d.Seccao, d.UltPrecoCompra, d.UltPrecoCusto, d.PrecoMedioCusto from "
                              "DatasPrecosProdutos d where d.Codigo=? and ")
               + d + QStringLiteral("<=? and not exists (select 1 from DatasPrecosProdutos e where e.Codigo=d.Codigo and ")
               + e + QStringLiteral("<=? and (e.Data>d.Data or (e.Data=d.Data and (") + e + QLatin1Char('>') + d
               + QStringLiteral(" or (") + e + QLatin1Char('=') + d + QStringLiteral(" and (") + oe + QLatin1Char('>')
               + od + QStringLiteral(" or (") + oe + QLatin1Char('=') + od
               + QStringLiteral(" and e.NumRegisto>d.NumRegisto)))))))");
    }();
    return sql;
}

void DefinePrecos(Ligacao &destino, const QString &codigo, const PrecosEntrada &p)
{
    destino
        .Preparado(QStringLiteral("Update Produtos set UltPrecoCompra=?,UltPrecoCusto=?,PrecoMedioCusto=? where Codigo=?"))
        .Executa({p.compra, p.custo, p.medio, codigo});
}

} // namespace

void PreparaDatasPrecosProdutos(Ligacao &destino)
{
    DefinicaoTabela t;
    t.nome = NomeTabela;
    using T = DefinicaoColuna::Tipo;
    t.colunas = {
        {QStringLiteral("NumRegisto"), T::Identidade, 0, true, true, {}},
        {QStringLiteral("Codigo"), T::Texto, 60, false, true, {}},
        {QStringLiteral("Data"), T::Texto, 10, false, true, {}},
        {QStringLiteral("Abertura"), T::Inteiro, 0, false, true, {}},
        {QStringLiteral("Seccao"), T::Texto, 40, false, false, {}},
        {QStringLiteral("CliFor"), T::Texto, 1, false, false, {}},
        {QStringLiteral("NumRegistoOrigem"), T::Inteiro, 0, false, false, {}},
        {QStringLiteral("UltPrecoCompra"), T::Money, 0, false, false, {}},
        {QStringLiteral("UltPrecoCusto"), T::Money, 0, false, false, {}},
        {QStringLiteral("PrecoMedioCusto"), T::Money, 0, false, false, {}},
    };
    t.indices = {{QStringLiteral("IX_DatasPrecosProdutos_Codigo"), {QStringLiteral("Codigo")}},
                 {QStringLiteral("IX_DatasPrecosProdutos_Seccao"), {QStringLiteral("Seccao")}}};
    if (!destino.ExisteTabela(NomeTabela)) {
        EmTransaccao(destino, [&] { CriaTabela(destino, t); });
        return;
    }
    // A table of an earlier version: one row per product, its date alone.
    if (destino.BaseEscrita().record(NomeTabela).contains(QStringLiteral("Seccao")))
        return;
    const Dialecto &d = destino.dialecto();
    EmTransaccao(destino, [&] {
        for (std::size_t i = 4; i < t.colunas.size(); ++i) {
            const DefinicaoColuna &c = t.colunas[i];
            QString tipo;
            switch (c.tipo) {
            case T::Texto:
                tipo = d.TipoTexto(c.nome, c.tamanho);
                break;
            case T::Money:
                tipo = d.TipoMoney();
                break;
            default:
                tipo = d.TipoInteiro();
                break;
            }
            destino.Executa(QStringLiteral("alter table ") + NomeTabela + QStringLiteral(" add ")
                            + d.Identificador(c.nome) + QLatin1Char(' ') + tipo + QStringLiteral(" NULL"));
        }
        destino.Executa(d.CriaIndice(t.indices.at(1).nome, NomeTabela, t.indices.at(1).colunas));
    });
}

bool RegistaEntradaPrecos(Ligacao &destino, const QString &codigo, const QString &data, const QString &cliFor,
                          const PrecosEntrada &precos)
{
    QString seccao;
    int32_t origem = 0;
    if (!OrigemEmCurso(destino, seccao, origem))
        return true;
    const int ordem = OrdemSeccao(seccao);
    const auto linhas =
        destino.Preparado(EntradasDoGrupoEDepois())
            .Consulta({codigo, seccao, Texto(cliFor), data, data, ordem, ordem, QVariant(static_cast<qint64>(origem))});
    const Ordem nova{data, ordem, origem};
    std::optional<Linha> grupo;
    bool depois = false;
    for (const auto &v : linhas) {
        Linha l = LeLinha(v);
        if (!l.Antiga() && !l.Base() && l.seccao.toString() == seccao && l.cliFor == Texto(cliFor))
            grupo = l;
        else
            depois = true;
    }
    if (grupo && nova < grupo->Posicao())
        return false;
    if (grupo) {
        destino
            .Preparado(QStringLiteral("update DatasPrecosProdutos set Data=?, NumRegistoOrigem=?, UltPrecoCompra=?, "
                                      "UltPrecoCusto=?, PrecoMedioCusto=? where NumRegisto=?"))
            .Executa({data, QVariant(static_cast<qint64>(origem)), precos.compra, precos.custo, precos.medio,
                      QVariant(grupo->numRegisto)});
    } else {
        // The product's first entry: what it had before (the master's) is
        // kept, for a delete that leaves it none.
        destino
            .Preparado(QStringLiteral("insert into DatasPrecosProdutos (Codigo, Data, Abertura, Seccao, CliFor, "
                                      "NumRegistoOrigem, UltPrecoCompra, UltPrecoCusto, PrecoMedioCusto) select Codigo, "
                                      "'', 0, '', '', 0, UltPrecoCompra, UltPrecoCusto, PrecoMedioCusto from Produtos "
                                      "where Codigo=? and not exists (select 1 from DatasPrecosProdutos where Codigo=?)"))
            .Executa({codigo, codigo});
        InsereLinha(destino, codigo, seccao, cliFor, data, origem, precos);
    }
    return !depois;
}

std::optional<PrecosEntrada> PrecosDaSaida(Ligacao &destino, const QString &codigo)
{
    QString seccao;
    int32_t origem = 0;
    if (!OrigemEmCurso(destino, seccao, origem))
        return std::nullopt;
    const int ordem = OrdemSeccao(seccao);
    const auto linhas = destino.Preparado(UltimaAte()).Consulta({codigo, ordem, ordem});
    // None, or an earlier version's date without its prices: the product's own.
    if (linhas.empty() || linhas.front()[0].isNull())
        return std::nullopt;
    const auto &l = linhas.front();
    return PrecosEntrada{Preco(l[1]), Preco(l[2]), Preco(l[3])};
}

void RepoePrecosProdutos(Ligacao &destino, const QString &seccaoEliminada, const QString &cliForRetomadas)
{
    const QString seccao = seccaoEliminada.toUpper();
    QString condicao = QStringLiteral("Seccao = ?");
    std::vector<QVariant> parametros{seccao};
    if (!cliForRetomadas.isEmpty()) {
        condicao += QStringLiteral(" or (Seccao = ? and CliFor = ?)");
        parametros.insert(parametros.end(), {SeccaoSobrantes, cliForRetomadas});
    }

    // The rows of every product that loses an entry, or holds a row of an
    // earlier version, whose entry may be the one that went.
    std::map<QString, std::vector<Linha>> produtos;
    for (const auto &v : destino
                             .Preparado(QStringLiteral("select Codigo, ") + Colunas
                                        + QStringLiteral(" from DatasPrecosProdutos where Codigo in (select Codigo from "
                                                         "DatasPrecosProdutos where ")
                                        + condicao + QStringLiteral(" or Seccao is null)"))
                             .Consulta(parametros))
        produtos[v[0].toString()].push_back(LeLinha(v, 1));
    if (produtos.empty())
        return;

    const QString entradaDoDia = QStringLiteral("select NumRegisto from MovProduto where Codigo=? and Data=? and ")
                                 + destino.dialecto().ComColacao(QStringLiteral("substring(AfectaStk,1,1)"))
                                 + QStringLiteral("='E'");
    std::vector<qint64> apagar;
    for (const auto &[codigo, linhas] : produtos) {
        std::vector<const Linha *> todas, restantes;
        const Linha *base = nullptr;
        bool comEntradas = false;
        for (const Linha &l : linhas) {
            todas.push_back(&l);
            bool vai = false;
            if (l.Antiga()) {
                // Its entry gone, it holds nothing back.
                vai = destino.Preparado(entradaDoDia).Consulta({codigo, l.data}).empty();
                if (vai)
                    apagar.push_back(l.numRegisto);
            } else if (!l.Base()) {
                const QString s = l.seccao.toString();
                vai = s == seccao || (!cliForRetomadas.isEmpty() && s == SeccaoSobrantes && l.cliFor == cliForRetomadas);
            } else {
                base = &l;
            }
            if (!vai) {
                restantes.push_back(&l);
                comEntradas = comEntradas || !l.Base();
            }
        }
        const Linha *antes = Ultima(todas);
        const Linha *depois = Ultima(restantes);
        if (!comEntradas && base) {
            // No entry left: the product as if none had ever come.
            apagar.push_back(base->numRegisto);
            if (antes != base)
                DefinePrecos(destino, codigo, base->precos);
            continue;
        }
        // A row of an earlier version keeps no prices: those the product has stay.
        if (depois != antes && depois && !depois->Antiga())
            DefinePrecos(destino, codigo, depois->precos);
    }
    destino.Executa(QStringLiteral("delete from DatasPrecosProdutos where ") + condicao,
                    QVariantList(parametros.begin(), parametros.end()));
    for (const qint64 n : apagar)
        destino.Executa(QStringLiteral("delete from DatasPrecosProdutos where NumRegisto = ?"), {QVariant(n)});
}

QSet<QString> ProdutosComEntradas(Ligacao &destino)
{
    QSet<QString> r;
    if (!destino.ExisteTabela(NomeTabela))
        return r;
    for (const auto &v : destino.Preparado(QStringLiteral("select distinct Codigo from DatasPrecosProdutos")).Consulta({}))
        r.insert(ChaveComoBD(v[0].toString()));
    return r;
}

void PrecosDasEntradasDoProduto(Ligacao &destino, const QString &codigo)
{
    destino
        .Preparado(QStringLiteral("update DatasPrecosProdutos set UltPrecoCompra=(select UltPrecoCompra from Produtos "
                                  "where Codigo=?), UltPrecoCusto=(select UltPrecoCusto from Produtos where Codigo=?), "
                                  "PrecoMedioCusto=(select PrecoMedioCusto from Produtos where Codigo=?) where Codigo=? "
                                  "and Seccao=''"))
        .Executa({codigo, codigo, codigo, codigo});
    // Of every row of the list: the latest entry whatever row posted it.
    const int todas = static_cast<int>(SeccoesComEntradas().size());
    const auto linhas = destino.Preparado(UltimaAte()).Consulta({codigo, todas, todas});
    // None but the product's own, or an earlier version's date without prices.
    if (linhas.empty() || linhas.front()[0].isNull() || linhas.front()[0].toString().isEmpty())
        return;
    const auto &l = linhas.front();
    DefinePrecos(destino, codigo, {Preco(l[1]), Preco(l[2]), Preco(l[3])});
}

CodigosDatasPrecos::CodigosDatasPrecos(Ligacao &destino)
    : destino_(destino), existe_(destino.ExisteTabela(NomeTabela))
{
}

void CodigosDatasPrecos::Recodifica(const QString &antigo, const QString &novo)
{
    if (!existe_)
        return;
    // A code no product holds keeps no prices: none left there would come back to the product moved in.
    destino_.Preparado(QStringLiteral("delete from DatasPrecosProdutos where Codigo=?")).Executa({novo});
    destino_.Preparado(QStringLiteral("update DatasPrecosProdutos set Codigo=? where Codigo=?")).Executa({novo, antigo});
}
