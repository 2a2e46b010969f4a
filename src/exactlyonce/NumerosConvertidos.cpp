#include "exactlyonce/NumerosConvertidos.h"

#include "db/ComandoPreparado.h"
#include "db/Dialecto.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/EmTransaccao.h"
#include "exactlyonce/SeriesConvertidas.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QString NomeTabela = QStringLiteral("NumerosConvertidos");
constexpr int TamanhoChave = 250;

// Keys of this version begin so; an earlier version's begin with a staging
// table's name. Suppliers' documents are keyed by what a mend leaves as it
// is ("3|"), their date and total kept apart.
const QString Versao = QStringLiteral("2|");
const QString VersaoDocumentos = QStringLiteral("3|");

QString Tipo(const QString &tipo) { return tipo.trimmed().toUpper(); }

// Room left for "#n".
QString Base(const QString &chave) { return chave.left(TamanhoChave - 8); }

QString Ocorrencia(const QString &base, int vez)
{
    return vez == 1 ? base : base + QLatin1Char('#') + QString::number(vez);
}

QString Distingue(const QString &data, const QString &total) { return data + QLatin1Char('|') + total; }

DefinicaoTabela Definicao()
{
    DefinicaoTabela t;
    t.nome = NomeTabela;
    using T = DefinicaoColuna::Tipo;
    t.colunas = {
        {QStringLiteral("NumRegisto"), T::Identidade, 0, true, true, {}},
        {QStringLiteral("Tipo"), T::Texto, 20, false, true, {}},
        {QStringLiteral("Chave"), T::Texto, TamanhoChave, false, true, {}},
        {QStringLiteral("Numero"), T::Texto, 20, false, true, {}},
        {QStringLiteral("Distingue"), T::Texto, 60, false, false, {}},
    };
    t.indices = {{QStringLiteral("IX_NumerosConvertidos_Chave"), {QStringLiteral("Tipo"), QStringLiteral("Chave")}},
                 {QStringLiteral("IX_NumerosConvertidos_Numero"), {QStringLiteral("Tipo"), QStringLiteral("Numero")}}};
    return t;
}

// A document's key of the version before, "2|table|code|kind|number|date|total"
// (and "#n"), as this version keeps it: the key without date and total, and
// those two apart. Nothing for any other key (an opening's ends in its date).
std::optional<std::pair<QString, QString>> ChaveDocumentoAnterior(const QString &chave)
{
    if (!chave.startsWith(Versao) || chave.size() >= TamanhoChave - 8)
        return std::nullopt;
    QString base = chave;
    static const QRegularExpression ocorrencia(QStringLiteral("#\\d+$"));
    base.remove(ocorrencia);
    const QStringList partes = base.split(QLatin1Char('|'));
    if (partes.size() < 7)
        return std::nullopt;
    static const QRegularExpression data(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString dia = partes.at(partes.size() - 2), total = partes.last();
    bool numero = false;
    total.toDouble(&numero);
    if (!numero || !data.match(dia).hasMatch())
        return std::nullopt;
    return std::pair{VersaoDocumentos + partes.mid(1, partes.size() - 3).join(QLatin1Char('|')), Distingue(dia, total)};
}

bool EmUso(Ligacao &destino, const QString &tabela, const QString &tipo, const QString &numero)
{
    return !destino
                .Preparado(QStringLiteral("select Numero from ") + destino.dialecto().Identificador(tabela)
                           + QStringLiteral(" where Tipo = ? and Numero = ?"))
                .Consulta({tipo, numero})
                .empty();
}

struct Registado {
    QString numero;
    bool livre = false;  // no document of the type holds it
    bool tomado = false; // another key has it too
};

// A key's record, with whether its number is free and taken by another key.
// The target's table is asked apart: its text columns need not compare with
// the program's own.
std::optional<Registado> LeRegisto(Ligacao &destino, const QString &tabela, const QString &tipo, const QString &chave)
{
    const auto linhas =
        destino
            .Preparado(QStringLiteral("select n.Numero, (select count(*) from NumerosConvertidos m where m.Tipo = n.Tipo "
                                      "and m.Numero = n.Numero and m.Chave <> n.Chave) from NumerosConvertidos n "
                                      "where n.Tipo = ? and n.Chave = ?"))
            .Consulta({tipo, chave});
    if (linhas.empty())
        return std::nullopt;
    const QString numero = linhas.front()[0].toString();
    return Registado{numero, !EmUso(destino, tabela, tipo, numero), linhas.front()[1].toInt() > 0};
}

// An earlier version's record that no document holds and no other key has
// taken is the document's.
std::optional<QString> NumeroAnterior(Ligacao &destino, const QString &tabela, const QString &tipo,
                                      const QStringList &partesAnteriores)
{
    if (partesAnteriores.isEmpty())
        return std::nullopt;
    const QString anterior = Base(partesAnteriores.join(QLatin1Char('|')));
    for (int vez = 1;; ++vez) {
        const std::optional<Registado> r = LeRegisto(destino, tabela, tipo, Ocorrencia(anterior, vez));
        if (!r)
            return std::nullopt;
        if (r->livre && !r->tomado)
            return r->numero;
    }
}

// Recorded numbers all have the width of their series (SerieNumera keeps a
// series from stepping past it), so the highest as text is the highest.
QString NumeroNovo(Ligacao &destino, const QString &tabela, const QString &tipo, const QString &proximo)
{
    QString numero = proximo;
    const auto maior = destino
                           .Preparado(QStringLiteral("select max(Numero) from NumerosConvertidos where Tipo = ?"))
                           .Consulta({tipo});
    if (!maior.empty() && !maior.front().at(0).isNull()) {
        const QString seguinte = ProximoNumeroSerie(maior.front().at(0).toString());
        if (NumeroMaior(seguinte, numero))
            numero = seguinte;
    }
    // A number the series never gave (a document numbered apart) is no one's to take.
    while (EmUso(destino, tabela, tipo, numero))
        numero = ProximoNumeroSerie(numero);
    return numero;
}

// Leading zeros aside.
QString Digitos(const QString &n)
{
    QString d = n.trimmed();
    while (d.size() > 1 && d.startsWith(QLatin1Char('0')))
        d.remove(0, 1);
    return d;
}

} // namespace

bool NumeroMaior(const QString &a, const QString &b)
{
    const QString da = Digitos(a), db = Digitos(b);
    if (da.size() != db.size())
        return da.size() > db.size();
    return da > db;
}

void PreparaNumerosConvertidos(Ligacao &destino)
{
    const DefinicaoTabela t = Definicao();
    if (!destino.ExisteTabela(NomeTabela)) {
        EmTransaccao(destino, [&] { CriaTabela(destino, t); });
        return;
    }
    if (destino.BaseEscrita().record(NomeTabela).contains(QStringLiteral("Distingue")))
        return;
    // A table of the version before: its documents' keys held their date and
    // total, which a mend changes; rewritten with the column, whole. Read
    // first: the column's DDL would hold up a read of the table beside it.
    std::vector<std::pair<qlonglong, std::pair<QString, QString>>> documentos;
    {
        Registos r;
        r.Abre(destino, QStringLiteral("select NumRegisto, Chave from NumerosConvertidos"), Registos::Modo::Leitura);
        for (; !r.Fim(); r.MoveSeguinte())
            if (const auto chave = ChaveDocumentoAnterior(r.Valor(1).toString()))
                documentos.push_back({r.Valor(0).toLongLong(), *chave});
    }
    const DefinicaoColuna *distingue = t.Coluna(QStringLiteral("Distingue"));
    const Dialecto &d = destino.dialecto();
    EmTransaccao(destino, [&] {
        destino.Executa(QStringLiteral("alter table ") + NomeTabela + QStringLiteral(" add ")
                        + d.Identificador(distingue->nome) + QLatin1Char(' ')
                        + d.TipoTexto(distingue->nome, distingue->tamanho) + QStringLiteral(" NULL"));
        for (const auto &[numRegisto, chave] : documentos)
            destino.Executa(QStringLiteral("update NumerosConvertidos set Chave = ?, Distingue = ? where NumRegisto = ?"),
                            {chave.first, chave.second, QVariant(numRegisto)});
    });
}

NumeroChave NumeroDaChave(Ligacao &destino, const QString &tipo, const QStringList &partes,
                          const QStringList &partesAnteriores, const QString &proximo, const QString &tabelaDocumento)
{
    const QString t = Tipo(tipo);
    // A document the source holds twice takes the key's next occurrence: the
    // first keeps the key's number.
    const QString base = Base(Versao + partes.join(QLatin1Char('|')));
    QString chave;
    for (int vez = 1; chave.isEmpty(); ++vez) {
        const QString k = Ocorrencia(base, vez);
        const std::optional<Registado> r = LeRegisto(destino, tabelaDocumento, t, k);
        if (!r)
            chave = k;
        else if (r->livre)
            return {k, r->numero, {}, 0};
    }
    if (const std::optional<QString> anterior = NumeroAnterior(destino, tabelaDocumento, t, partesAnteriores))
        return {chave, *anterior, {}, 0};
    return {chave, NumeroNovo(destino, tabelaDocumento, t, proximo), {}, 0};
}

NumeroChave NumeroDoDocumento(Ligacao &destino, const QString &tipo, const QStringList &identidade,
                              const QString &data, const QString &total, const QStringList &partesAnteriores,
                              const QString &proximo, const QString &tabelaDocumento,
                              const std::function<bool(const QString &data, const QString &total)> &porConverter)
{
    const QString t = Tipo(tipo);
    const QString chave = Base(VersaoDocumentos + identidade.join(QLatin1Char('|')));
    const QString proprio = Distingue(data, total);
    struct Livre {
        long long registo;
        QString numero, data, total;
    };
    std::vector<Livre> livres;
    std::size_t registados = 0;
    for (const std::vector<QVariant> &l :
         destino
             .Preparado(QStringLiteral("select NumRegisto, Numero, Distingue from NumerosConvertidos where Tipo = ? and "
                                       "Chave = ? order by NumRegisto"))
             .Consulta({t, chave})) {
        ++registados;
        const QString numero = l.at(1).toString();
        if (EmUso(destino, tabelaDocumento, t, numero))
            continue;
        const QString d = l.at(2).toString();
        livres.push_back({l.at(0).toLongLong(), numero, d.section(QLatin1Char('|'), 0, 0), d.section(QLatin1Char('|'), 1)});
    }
    // Its own first; then the one whose other half was mended; a document
    // alone in its key is that document whatever was mended.
    const std::function<bool(const Livre &)> escolhas[] = {
        [&](const Livre &l) { return l.data == data && l.total == total; },
        [&](const Livre &l) { return l.data == data; },
        [&](const Livre &l) { return l.total == total; },
        [&](const Livre &) { return registados == 1; },
    };
    // Asked once a record, and only past its own: a mend is rare.
    std::vector<std::optional<bool>> deOutro(livres.size());
    const auto doutroPorConverter = [&](std::size_t i) {
        if (!deOutro[i])
            deOutro[i] = porConverter && porConverter(livres[i].data, livres[i].total);
        return *deOutro[i];
    };
    for (std::size_t e = 0; e < std::size(escolhas); ++e)
        for (std::size_t i = 0; i < livres.size(); ++i)
            if (escolhas[e](livres[i]) && (e == 0 || !doutroPorConverter(i)))
                return {chave, livres[i].numero, proprio, livres[i].registo};
    if (const std::optional<QString> anterior = NumeroAnterior(destino, tabelaDocumento, t, partesAnteriores))
        return {chave, *anterior, proprio, 0};
    return {chave, NumeroNovo(destino, tabelaDocumento, t, proximo), proprio, 0};
}

void RegistaNumeroChave(Ligacao &destino, const QString &tipo, const NumeroChave &numero)
{
    const QString t = Tipo(tipo);
    if (numero.registo > 0) {
        destino.Preparado(QStringLiteral("update NumerosConvertidos set Distingue = ? where NumRegisto = ?"))
            .Executa({numero.distingue, QVariant(numero.registo)});
        return;
    }
    if (!numero.distingue.isEmpty()) {
        // Documents alike share the key, each under a number of its own.
        destino
            .Preparado(QStringLiteral("insert into NumerosConvertidos (Tipo, Chave, Numero, Distingue) select ?, ?, ?, ? "
                                      "where not exists (select 1 from NumerosConvertidos where Tipo = ? and Chave = ? "
                                      "and Numero = ?)"))
            .Executa({t, numero.chave, numero.numero, numero.distingue, t, numero.chave, numero.numero});
        return;
    }
    destino
        .Preparado(QStringLiteral("insert into NumerosConvertidos (Tipo, Chave, Numero) select ?, ?, ? where not exists "
                                  "(select 1 from NumerosConvertidos where Tipo = ? and Chave = ?)"))
        .Executa({t, numero.chave, numero.numero, t, numero.chave});
}
