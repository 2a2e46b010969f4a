// What each section writes in the report for a staging row it reads and
// leaves unconverted, and which rows it never reads.
#include "Reconciliacao.h"

#include "db/Registos.h"


namespace {

QString Texto(Registos &r, const char *campo)
{
    return r.Valor(QString::fromLatin1(campo)).toString();
}

QString TipoNaoEncontrado(const QString &chave, const QString &numero)
{
    return QStringLiteral("Tipo de Movimento não Encontrado-> ") + chave + QStringLiteral(" nº ") + numero;
}

std::vector<RegraMovimentos> Todas()
{
    std::vector<RegraMovimentos> r;
    r.push_back({QStringLiteral("ZdCl03"), QStringLiteral("Codi='' or Valo<=0"), [](Registos &l) {
                     const QString numero = Numero8(Texto(l, "Num1"));
                     return QStringList{
                         TipoNaoEncontrado(QStringLiteral("C") + (Texto(l, "Num3") + Texto(l, "Num2") + Texto(l, "Tipo")).toUpper(), numero),
                         QStringLiteral("Mov. Cliente REPETIDO -> ") + Texto(l, "Desc") + QLatin1Char('/') + numero + QLatin1Char('/')
                             + DataIso(Texto(l, "Data"))};
                 }});
    for (const auto &[tabela, letra] : {std::pair{"ZdFr03", "F"}, {"ZdOc03", "O"}}) {
        const QString t = QString::fromLatin1(tabela), chave = QString::fromLatin1(letra);
        r.push_back({t, QStringLiteral("Codi='' or Valo<=0"), [chave](Registos &l) {
                         // The number comes from the type: a row of a kind without one
                         // is named by its key alone.
                         return QStringList{TipoNaoEncontrado(chave + (Texto(l, "Num2") + Texto(l, "Tipo")).toUpper(), QString())};
                     }});
    }
    for (const char *tabela : {"ZdBc03", "ZdBc04"}) {
        r.push_back({QString::fromLatin1(tabela), QStringLiteral("Valo<=0"), [](Registos &l) {
                         return QStringList{TipoNaoEncontrado(QStringLiteral("B") + (Texto(l, "Num2") + Texto(l, "Tipo")).toUpper(),
                                                              Numero8(Texto(l, "Num1")))};
                     }});
    }
    r.push_back({QStringLiteral("ZdCx03"), QStringLiteral("Codi='' or Valo<=0"), [](Registos &l) {
                     return QStringList{
                         TipoNaoEncontrado(QStringLiteral("X") + (Texto(l, "Num3") + Texto(l, "Num2") + Texto(l, "Tipo")).toUpper(),
                                           Numero8(Texto(l, "Num1")))};
                 }});
    for (const auto &[tabela, clientes] : {std::pair{"ZdCl04", true}, {"ZdFr04", false}, {"ZdOc04", false}}) {
        const bool enche = clientes;
        r.push_back({QString::fromLatin1(tabela), QStringLiteral("Valo<=0"), [enche](Registos &l) {
                         auto numero = [enche](const QString &n) { return enche ? Numero8(n) : n.trimmed(); };
                         const QString falta = QStringLiteral("Documento não Encontrado-> ");
                         return QStringList{falta + Texto(l, "DescD") + QStringLiteral(" nº ") + numero(Texto(l, "Num1D")),
                                            falta + Texto(l, "DescC") + QStringLiteral(" nº ") + numero(Texto(l, "Num1C"))};
                     }});
    }
    // Headers of another kind post nothing, by the section's own rule.
    r.push_back({QStringLiteral("ZdPr10"), QStringLiteral("Num3<>'9005' and Num3<>'9009'"), {}});
    // After the leftover lines, only lines without a number or a quantity,
    // and lines of no party, stay unconverted.
    r.push_back({QStringLiteral("ZdPr03"), QStringLiteral("Num1='' or Quan=0"), [](Registos &l) {
                     return QStringList{QStringLiteral("CliFor   Vazio-> ") + Texto(l, "Desc")};
                 }});
    return r;
}

QString UltimosDois(const QString &codi)
{
    return codi.trimmed().right(2);
}

} // namespace

std::vector<RegraMovimentos> RegrasMovimentos()
{
    return Todas();
}

std::vector<RegraSaldos> RegrasSaldos()
{
    return {
        {QStringLiteral("ZdCl02"), QStringLiteral("ZdCl01"), false, {}},
        {QStringLiteral("ZdFr02"), QStringLiteral("ZdFr01"), false, {}},
        {QStringLiteral("ZdOc02"), QStringLiteral("ZdOc01"), false, {}},
        {QStringLiteral("ZdPr02"), QStringLiteral("ZdPr01"), true, {}},
        {QStringLiteral("ZdCx02"), QStringLiteral("ZdCx01"), false,
         [](const QString &codi) { return QStringLiteral("Saldo Inicial de Caixa não Lançado-> Caixa ") + UltimosDois(codi); }},
        {QStringLiteral("ZdBc02"), QStringLiteral("ZdBc01"), false, {}},
    };
}
