/*
 * Takes a text snapshot of the target's movement tables for comparing two conversions. It first
 * collects the opening document types from ParamGeral. Then, for each table in semColunas, every
 * row becomes "name=value" pairs joined by '|', with some columns dropped and some numbers
 * blanked. Each table's lines are sorted so that Diferenca can compare snapshots with
 * set_difference, and Amostra shows a few of the lines that differ.
 */
#include "Fotografia.h"

#include "db/Ligacao.h"
#include "db/Registos.h"

#include <QSet>

#include <algorithm>
#include <iterator>

Fotografia Fotografa(Ligacao &destino)
{
    QSet<QString> abertura;
    {
        Registos p;
        p.Abre(destino, QStringLiteral("select TipoSICliD, TipoSICliC, TipoSIForD, TipoSIForC, TipoSIPro, TipoSICaiD, "
                                       "TipoSICaiC, TipoSIBanD, TipoSIBanC from ParamGeral"));
        // Only ParamGeral's first row is read; when it has no rows, the set stays empty and no
        // number is blanked as an opening one.
        for (int i = 0; !p.Fim() && i < p.NumeroCampos(); ++i)
            abertura.insert(p.Valor(i).toString());
    }
    const QStringList sempre = {QStringLiteral("NumRegisto"), QStringLiteral("DataSys"), QStringLiteral("Hora")};
    // The keys are also the tables that get snapshotted; an empty list means only the columns in
    // sempre are dropped.
    const std::map<QString, QStringList> semColunas = {
        {QStringLiteral("MovProduto"), {QStringLiteral("Identifica"), QStringLiteral("UPCompra"), QStringLiteral("UPCusto"), QStringLiteral("PMCusto")}},
        {QStringLiteral("HistoricoGuias"), {QStringLiteral("Identifica"), QStringLiteral("UPCompra"), QStringLiteral("UPCusto"), QStringLiteral("PMCusto")}},
        {QStringLiteral("MovFornece"), {QStringLiteral("Numero")}},
        {QStringLiteral("MovCliente"), {}},
        {QStringLiteral("MovCaixa"), {}},
        {QStringLiteral("MovBanco"), {}},
        {QStringLiteral("Atribui"), {}},
    };
    Fotografia f;
    for (const auto &[tabela, fora] : semColunas) {
        QStringList &linhas = f[tabela];
        Registos r;
        r.Abre(destino, QStringLiteral("select * from ") + tabela);
        for (; !r.Fim(); r.MoveSeguinte()) {
            // Tables without Tipo or CliFor get empty strings here, so the blanking tests that
            // depend on them do not match.
            const QString tipo = r.TemCampo(QStringLiteral("Tipo")) ? r.Valor(QStringLiteral("Tipo")).toString() : QString();
            const QString cliFor = r.TemCampo(QStringLiteral("CliFor")) ? r.Valor(QStringLiteral("CliFor")).toString() : QString();
            QStringList valores;
            for (int i = 0; i < r.NumeroCampos(); ++i) {
                const QString nome = r.Campo(i).nome;
                if (sempre.contains(nome, Qt::CaseInsensitive) || fora.contains(nome, Qt::CaseInsensitive))
                    continue;
                // Numero is matched case-insensitively and the other names exactly; for example, a
                // MovProduto row with CliFor 'F' and Numero '00000003' yields "Numero=".
                const bool numeroDado = (nome.compare(QLatin1String("Numero"), Qt::CaseInsensitive) == 0
                                         && (abertura.contains(tipo) || cliFor == QLatin1String("F")))
                                        || (nome == QLatin1String("NumeroFor") && abertura.contains(tipo))
                                        || ((nome == QLatin1String("Num0") || nome == QLatin1String("Num1"))
                                            && tabela == QLatin1String("Atribui") && cliFor == QLatin1String("F"));
                // A blanked number keeps its name with an empty value, so the row still shows that
                // the column exists.
                valores << nome + QLatin1Char('=') + (numeroDado ? QString() : r.Valor(i).toString());
            }
            linhas << valores.join(QLatin1Char('|'));
        }
        // Sorting is required, because Diferenca's set_difference works only on sorted ranges.
        std::sort(linhas.begin(), linhas.end());
    }
    return f;
}

QStringList Diferenca(const QStringList &a, const QStringList &b)
{
    QStringList r;
    // Duplicates count: a line found twice in a and once in b appears once in the result.
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(r));
    return r;
}

QString Amostra(const QStringList &linhas)
{
    // mid returns fewer lines when there are fewer than five, and an empty list gives an empty
    // string.
    return linhas.mid(0, 5).join(QLatin1Char('\n'));
}
