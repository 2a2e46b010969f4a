/*
 * Keeps, for each conversion section, where each document series stood before the section first
 * stepped it, and puts series back after a delete. PreparaSeriesConvertidas creates the
 * SeriesConvertidas table in the target when it is missing. RegistaSerieAntes copies a type's
 * UltNumero from TabTipoMov into that table once per section and type, and SeriesRegistadas reads
 * back which types a section holds. RepoeSeries moves each recorded type's TabTipoMov row down to
 * its recorded value, then up to the highest number still in use in the numbered tables.
 * ProximoNumeroSerie steps a last number by one, working on its digits as text.
 */
#include "exactlyonce/SeriesConvertidas.h"

#include "common/Texto.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/EmTransaccao.h"

#include <QRegularExpression>
#include <QVariant>

#include <utility>
#include <vector>

namespace {

const QString TabelaSeries = QStringLiteral("SeriesConvertidas");

// The tables whose documents a series numbers.
const char *const TabelasNumeradas[] = {"MovCliente", "MovFornece", "MovProduto", "MovCaixa", "MovBanco"};

// Digits of a whole number without leading zeros, plus or minus one; worked on
// the text so that no series, however long its numbers, wraps round.
QString MaisUm(QString d)
{
    // Trailing nines become zeros and the first other digit from the right goes up by one; a text
    // of all nines gains a leading 1: "129" gives "130", "999" gives "1000".
    int i = static_cast<int>(d.size()) - 1;
    while (i >= 0 && d.at(i) == QLatin1Char('9'))
        d[i--] = QLatin1Char('0');
    if (i < 0)
        d.prepend(QLatin1Char('1'));
    else
        d[i] = QChar(d.at(i).unicode() + 1);
    return d;
}

QString MenosUm(QString d) // d > 0
{
    int i = static_cast<int>(d.size()) - 1;
    // Trailing zeros become nines and the digit before them goes down by one; a leading zero left
    // by a top 1 is then dropped: "100" gives "099", then "99". ProximoNumeroSerie never passes
    // "0".
    while (d.at(i) == QLatin1Char('0'))
        d[i--] = QLatin1Char('9');
    d[i] = QChar(d.at(i).unicode() - 1);
    while (d.size() > 1 && d.startsWith(QLatin1Char('0')))
        d.remove(0, 1);
    return d;
}

} // namespace

void PreparaSeriesConvertidas(Ligacao &destino)
{
    if (destino.ExisteTabela(TabelaSeries))
        return;
    DefinicaoTabela t;
    t.nome = TabelaSeries;
    using T = DefinicaoColuna::Tipo;
    t.colunas = {
        {QStringLiteral("NumRegisto"), T::Identidade, 0, true, true, {}},
        {QStringLiteral("Seccao"), T::Texto, 40, false, true, {}},
        {QStringLiteral("Tipo"), T::Texto, 20, false, true, {}},
        {QStringLiteral("UltNumero"), T::Texto, 20, false, false, {}},
    };
    // Created in a transaction of its own; when the table already exists nothing is done, so this
    // can run before every section.
    EmTransaccao(destino, [&] { CriaTabela(destino, t); });
}

QSet<QString> SeriesRegistadas(Ligacao &destino, const QString &seccao)
{
    QSet<QString> r;
    Registos q;
    q.Abre(destino, QStringLiteral("select Tipo from SeriesConvertidas where Seccao = ?"), Registos::Modo::Leitura,
           {seccao});
    for (; !q.Fim(); q.MoveSeguinte())
        r.insert(q.Valor(0).toString().trimmed().toUpper());
    return r;
}

void RegistaSerieAntes(Ligacao &destino, const QString &seccao, const QString &tipo)
{
    // The select yields no row when TabTipoMov has no such Codigo or the section already recorded
    // the type, so a second call writes nothing and the value kept is the one from before the
    // first step.
    destino.Preparado(QStringLiteral("insert into SeriesConvertidas (Seccao, Tipo, UltNumero) "
                                     "select ?, Codigo, UltNumero from TabTipoMov where Codigo = ? and not exists "
                                     "(select 1 from SeriesConvertidas where Seccao = ? and Tipo = ?)"))
        .Executa({seccao, tipo, seccao, tipo});
}

void RepoeSeries(Ligacao &destino, const QString &seccao)
{
    std::vector<std::pair<QString, QVariant>> series;
    {
        Registos q;
        q.Abre(destino, QStringLiteral("select Tipo, UltNumero from SeriesConvertidas where Seccao = ?"),
               Registos::Modo::Leitura, {seccao});
        for (; !q.Fim(); q.MoveSeguinte())
            series.emplace_back(q.Valor(0).toString(), q.Valor(1));
    }
    if (series.empty())
        return;
    // A number longer than UltNumero never stepped the series.
    const int tamanho = destino.TamanhoTexto(QStringLiteral("TabTipoMov"), QStringLiteral("UltNumero"));
    // Matches any Numero of at least tamanho + 1 characters (with a column of 20: 21 underscores,
    // then %), leaving those numbers out of the maximum; with no known size nothing is left out.
    const QString maisLongo = tamanho > 0 ? QString(tamanho + 1, QLatin1Char('_')) + QLatin1Char('%') : QString();
    for (const auto &[tipo, antes] : series) {
        // Compared by the server, as AvancaSerie compares them.
        if (!antes.isNull())
            destino.Executa(QStringLiteral("Update TabTipoMov set UltNumero=? where Codigo=? and UltNumero>?"),
                            {antes, tipo, antes});
        for (const char *tabela : TabelasNumeradas) {
            QString sql = QStringLiteral("select max(Numero) from ") + QString::fromLatin1(tabela)
                          + QStringLiteral(" where Tipo = ?");
            QVariantList parametros{tipo};
            if (!maisLongo.isEmpty()) {
                sql += QStringLiteral(" and Numero not like ?");
                parametros << maisLongo;
            }
            Registos q;
            q.Abre(destino, sql, Registos::Modo::Leitura, parametros);
            const QVariant maior = q.Fim() ? QVariant() : q.Valor(0);
            // Closed before the update below runs on the same connection.
            q.Fecha();
            // Only raises. For example, with a recorded value of 00000010 and 00000012 still in
            // MovCliente, the series ends at 00000012.
            if (!maior.isNull())
                destino.Executa(QStringLiteral("Update TabTipoMov set UltNumero=? where Codigo=? and UltNumero<?"),
                                {maior, tipo, maior});
        }
    }
}

QString ProximoNumeroSerie(const QString &ultNumero)
{
    static const QRegularExpression inicio(QStringLiteral("^\\s*([+-]?)(\\d+)"));
    const auto m = inicio.match(ultNumero);
    // A text without a leading number counts as 0, so its next number is 1.
    QString digitos = m.hasMatch() ? m.captured(2) : QStringLiteral("0");
    while (digitos.size() > 1 && digitos.startsWith(QLatin1Char('0')))
        digitos.remove(0, 1);
    QString proximo;
    // A negative number moves toward zero: "-5" gives "-4", and "-1" gives "0" with no sign. "-0"
    // is stepped as 0, giving "1"; a "+" sign is dropped.
    if (m.hasMatch() && m.captured(1) == QLatin1String("-") && digitos != QLatin1String("0")) {
        proximo = MenosUm(digitos);
        if (proximo != QLatin1String("0"))
            proximo.prepend(QLatin1Char('-'));
    } else {
        proximo = MaisUm(digitos);
    }
    // Filled by PreencheTexto to 8 characters with "0".
    int16_t largura = 8;
    QString zero = QStringLiteral("0");
    return PreencheTexto(proximo, largura, zero);
}
