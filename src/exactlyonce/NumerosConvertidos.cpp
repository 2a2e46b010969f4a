#include "exactlyonce/NumerosConvertidos.h"

#include "db/ComandoPreparado.h"
#include "db/Dialecto.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"
#include "exactlyonce/EmTransaccao.h"
#include "exactlyonce/SeriesConvertidas.h"

#include <QVariant>

#include <optional>

namespace {

const QString NomeTabela = QStringLiteral("NumerosConvertidos");
constexpr int TamanhoChave = 250;

// Keys of this version begin so; an earlier version's begin with a staging
// table's name.
const QString Versao = QStringLiteral("2|");

QString Tipo(const QString &tipo) { return tipo.trimmed().toUpper(); }

// Room left for "#n".
QString Base(const QString &chave) { return chave.left(TamanhoChave - 8); }

QString Ocorrencia(const QString &base, int vez)
{
    return vez == 1 ? base : base + QLatin1Char('#') + QString::number(vez);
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
    DefinicaoTabela t;
    t.nome = NomeTabela;
    using T = DefinicaoColuna::Tipo;
    t.colunas = {
        {QStringLiteral("NumRegisto"), T::Identidade, 0, true, true, {}},
        {QStringLiteral("Tipo"), T::Texto, 20, false, true, {}},
        {QStringLiteral("Chave"), T::Texto, TamanhoChave, false, true, {}},
        {QStringLiteral("Numero"), T::Texto, 20, false, true, {}},
    };
    t.indices = {{QStringLiteral("IX_NumerosConvertidos_Chave"), {QStringLiteral("Tipo"), QStringLiteral("Chave")}},
                 {QStringLiteral("IX_NumerosConvertidos_Numero"), {QStringLiteral("Tipo"), QStringLiteral("Numero")}}};
    CriaTabelaEmFalta(destino, t);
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
            return {k, r->numero};
    }
    if (!partesAnteriores.isEmpty()) {
        // An earlier version's record that no document holds and this
        // version's keys have not taken is the document's.
        const QString anterior = Base(partesAnteriores.join(QLatin1Char('|')));
        for (int vez = 1;; ++vez) {
            const std::optional<Registado> r = LeRegisto(destino, tabelaDocumento, t, Ocorrencia(anterior, vez));
            if (!r)
                break;
            if (r->livre && !r->tomado)
                return {chave, r->numero};
        }
    }
    // Recorded numbers all have the width of their series (SerieNumera keeps a
    // series from stepping past it), so the highest as text is the highest.
    QString numero = proximo;
    const auto maior = destino
                           .Preparado(QStringLiteral("select max(Numero) from NumerosConvertidos where Tipo = ?"))
                           .Consulta({t});
    if (!maior.empty() && !maior.front().at(0).isNull()) {
        const QString seguinte = ProximoNumeroSerie(maior.front().at(0).toString());
        if (NumeroMaior(seguinte, numero))
            numero = seguinte;
    }
    // A number the series never gave (a document numbered apart) is no one's to take.
    while (EmUso(destino, tabelaDocumento, t, numero))
        numero = ProximoNumeroSerie(numero);
    return {chave, numero};
}

void RegistaNumeroChave(Ligacao &destino, const QString &tipo, const NumeroChave &numero)
{
    const QString t = Tipo(tipo);
    destino
        .Preparado(QStringLiteral("insert into NumerosConvertidos (Tipo, Chave, Numero) select ?, ?, ? where not exists "
                                  "(select 1 from NumerosConvertidos where Tipo = ? and Chave = ?)"))
        .Executa({t, numero.chave, numero.numero, t, numero.chave});
}
