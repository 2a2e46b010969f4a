#include "support/Fotografia.h"

#include "db/Ligacao.h"
#include "db/Registos.h"

#include <QSet>
#include <QSqlDatabase>

#include <algorithm>
#include <iterator>

Fotografia Fotografa(Ligacao &destino, const OpcoesFotografia &opcoes)
{
    QSet<QString> abertura;
    {
        Registos p;
        p.Abre(destino, QStringLiteral("select TipoSICliD, TipoSICliC, TipoSIForD, TipoSIForC, TipoSIPro, TipoSICaiD, "
                                       "TipoSICaiC, TipoSIBanD, TipoSIBanC from ParamGeral"));
        for (int i = 0; !p.Fim() && i < p.NumeroCampos(); ++i)
            abertura.insert(p.Valor(i).toString());
    }
    const QStringList sempre = {QStringLiteral("NumRegisto"), QStringLiteral("DataSys"), QStringLiteral("Hora"),
                                QStringLiteral("Identifica")};
    const QStringList precos = {QStringLiteral("UPCompra"), QStringLiteral("UPCusto"), QStringLiteral("PMCusto")};
    const std::map<QString, QStringList> renumerados = {
        {QStringLiteral("MovProduto"), precos},
        {QStringLiteral("HistoricoGuias"), precos},
        {QStringLiteral("MovFornece"), {QStringLiteral("Numero")}},
        {QStringLiteral("TabTipoMov"), {QStringLiteral("UltNumero")}},
    };
    QStringList tabelas;
    if (opcoes.todasAsTabelas) {
        for (const QString &t : destino.BaseEscrita().tables(QSql::Tables))
            if (t.compare(QLatin1String("RegistosConvertidos"), Qt::CaseInsensitive) != 0
                && t.compare(QLatin1String("LinhasPorConverter"), Qt::CaseInsensitive) != 0
                && t.compare(QLatin1String("OrigensPorConverter"), Qt::CaseInsensitive) != 0
                && t.compare(QLatin1String("TrabalhosForaConversao"), Qt::CaseInsensitive) != 0
                && !t.startsWith(QLatin1String("sqlite_")))
                tabelas << t;
    } else {
        tabelas = {QStringLiteral("Atribui"), QStringLiteral("HistoricoGuias"), QStringLiteral("MovBanco"),
                   QStringLiteral("MovCaixa"), QStringLiteral("MovCliente"), QStringLiteral("MovFornece"),
                   QStringLiteral("MovProduto")};
    }
    Fotografia f;
    for (const QString &tabela : std::as_const(tabelas)) {
        const auto r0 = renumerados.find(tabela);
        const QStringList fora = opcoes.renumerado && r0 != renumerados.end() ? r0->second : QStringList();
        QStringList &linhas = f[tabela];
        Registos r;
        r.Abre(destino, QStringLiteral("select * from ") + tabela);
        for (; !r.Fim(); r.MoveSeguinte()) {
            const QString tipo = r.TemCampo(QStringLiteral("Tipo")) ? r.Valor(QStringLiteral("Tipo")).toString() : QString();
            const QString cliFor = r.TemCampo(QStringLiteral("CliFor")) ? r.Valor(QStringLiteral("CliFor")).toString() : QString();
            QStringList valores;
            for (int i = 0; i < r.NumeroCampos(); ++i) {
                const QString nome = r.Campo(i).nome;
                if (sempre.contains(nome, Qt::CaseInsensitive) || fora.contains(nome, Qt::CaseInsensitive))
                    continue;
                const bool numeroDado =
                    opcoes.renumerado
                    && ((nome.compare(QLatin1String("Numero"), Qt::CaseInsensitive) == 0
                         && (abertura.contains(tipo) || cliFor == QLatin1String("F")))
                        || (nome == QLatin1String("NumeroFor") && abertura.contains(tipo))
                        || ((nome == QLatin1String("Num0") || nome == QLatin1String("Num1"))
                            && tabela == QLatin1String("Atribui") && cliFor == QLatin1String("F")));
                valores << nome + QLatin1Char('=') + (numeroDado ? QString() : r.Valor(i).toString());
            }
            linhas << valores.join(QLatin1Char('|'));
        }
        std::sort(linhas.begin(), linhas.end());
    }
    return f;
}

QStringList Diferenca(const QStringList &a, const QStringList &b)
{
    QStringList r;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(r));
    return r;
}

QString Amostra(const QStringList &linhas)
{
    return linhas.mid(0, 5).join(QLatin1Char('\n'));
}
