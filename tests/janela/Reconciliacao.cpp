#include "Reconciliacao.h"

#include "common/Montante.h"
#include "db/Ligacao.h"
#include "db/Registos.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>

QString Numero8(const QString &numero)
{
    const QString n = numero.trimmed();
    return n.size() >= 8 ? n : QString(8 - n.size(), QLatin1Char('0')) + n;
}

QString DataIso(const QString &ddmmaaaa)
{
    const QDate d = QDate::fromString(ddmmaaaa.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

Reconciliacao ReconciliaMovimentos(Ligacao &staging, const RegraMovimentos &regra, const QString &relatorio)
{
    Reconciliacao r;
    QSet<int> deixadas;
    if (!regra.deixadas.isEmpty()) {
        Registos q;
        q.Abre(staging, QStringLiteral("select NumRegisto from ") + regra.tabela + QStringLiteral(" where ") + regra.deixadas);
        for (; !q.Fim(); q.MoveSeguinte())
            deixadas.insert(q.Valor(0).toInt());
    }
    Registos q;
    q.Abre(staging, QStringLiteral("select * from ") + regra.tabela + QStringLiteral(" order by NumRegisto"));
    for (; !q.Fim(); q.MoveSeguinte()) {
        ++r.total;
        const int numero = q.Valor(QStringLiteral("NumRegisto")).toInt();
        if (q.Valor(QStringLiteral("Convertido")).toString() == QLatin1String("S")) {
            ++r.convertidas;
            continue;
        }
        if (deixadas.contains(numero)) {
            ++r.deixadas;
            continue;
        }
        QStringList linhas = regra.linhasRelatorio ? regra.linhasRelatorio(q) : QStringList();
        // Any line naming the staging row itself.
        const QString n = QString::number(numero);
        linhas << regra.tabela + QStringLiteral(" NumRegisto ") + n << regra.tabela + QStringLiteral(", NumRegisto ") + n;
        if (std::any_of(linhas.begin(), linhas.end(), [&](const QString &l) { return relatorio.contains(l); })) {
            ++r.nomeadas;
            continue;
        }
        r.perdidas << regra.tabela + QStringLiteral(" NumRegisto ") + QString::number(numero)
                          + QStringLiteral(": \"N\", not named by the report (looked for: ") + linhas.join(QStringLiteral(" | "))
                          + QLatin1Char(')');
    }
    return r;
}

namespace {

struct LinhaSaldo {
    int numRegisto;
    int ano;
    Montante saldo;
};

QSet<QString> CodigosMestre(Ligacao &staging, const QString &mestre)
{
    QSet<QString> codigos;
    Registos q;
    q.Abre(staging, QStringLiteral("select Codi from ") + mestre);
    for (; !q.Fim(); q.MoveSeguinte())
        codigos.insert(q.Valor(0).toString());
    return codigos;
}

// The staging rows the conversion recorded as producing target rows that the
// target still holds.
QSet<int> Registadas(Ligacao &destino, const QString &saldos)
{
    QSet<int> r;
    if (!destino.ExisteTabela(QStringLiteral("RegistosConvertidos")))
        return r;
    Registos q;
    q.Abre(destino, QStringLiteral("select NumRegistoOrigem, TabelaDestino, NumRegistoDestino from RegistosConvertidos "
                                   "where upper(TabelaOrigem) = upper(?)"),
           Registos::Modo::Leitura, {saldos});
    for (; !q.Fim(); q.MoveSeguinte()) {
        Registos alvo;
        alvo.Abre(destino, QStringLiteral("select NumRegisto from ") + q.Valor(1).toString() + QStringLiteral(" where NumRegisto = ?"),
                  Registos::Modo::Leitura, {q.Valor(2)});
        if (!alvo.Fim())
            r.insert(q.Valor(0).toInt());
    }
    return r;
}

} // namespace

Reconciliacao ReconciliaSaldos(Ligacao &staging, Ligacao &destino, const RegraSaldos &regra, const QString &relatorio)
{
    Reconciliacao r;
    const QSet<QString> mestre = CodigosMestre(staging, regra.mestre);
    const QSet<int> registadas = Registadas(destino, regra.saldos);

    // Entities, each with the rows of its latest year.
    QMap<QString, std::vector<LinhaSaldo>> entidades;
    QHash<QString, QString> codiDaEntidade;
    QMap<QString, std::vector<int>> linhasDoCodi;
    Registos q;
    q.Abre(staging, QStringLiteral("select * from ") + regra.saldos + QStringLiteral(" order by NumRegisto"));
    for (; !q.Fim(); q.MoveSeguinte()) {
        const QString codi = q.Valor(QStringLiteral("Codi")).toString();
        const QString chave = regra.porArmazem ? codi + QLatin1Char('\x1f') + q.Valor(QStringLiteral("Depa")).toString() : codi;
        LinhaSaldo l;
        l.numRegisto = q.Valor(QStringLiteral("NumRegisto")).toInt();
        l.ano = static_cast<int>(Montante::DeVariant(q.Valor(QStringLiteral("Ano"))).ParaDouble());
        for (int p = 0; p <= 12; ++p) {
            l.saldo += Montante::DeVariant(q.Valor(QStringLiteral("DEBI%1").arg(p)));
            l.saldo -= Montante::DeVariant(q.Valor(QStringLiteral("CRED%1").arg(p)));
        }
        std::vector<LinhaSaldo> &linhas = entidades[chave];
        if (!linhas.empty() && linhas.front().ano < l.ano)
            linhas.clear();
        if (linhas.empty() || linhas.front().ano == l.ano)
            linhas.push_back(l);
        codiDaEntidade.insert(chave, codi);
        linhasDoCodi[codi].push_back(l.numRegisto);
    }
    // One verdict per entity: the rows of its earlier years go with it.
    for (auto e = entidades.cbegin(); e != entidades.cend(); ++e) {
        ++r.total;
        const std::vector<LinhaSaldo> &linhas = e.value();
        const QString codi = codiDaEntidade.value(e.key());
        const bool temSaldo = std::any_of(linhas.begin(), linhas.end(), [&](const LinhaSaldo &l) {
            return regra.porArmazem ? l.saldo > Montante() : !l.saldo.EhZero();
        });
        if (!temSaldo || !mestre.contains(codi)) {
            ++r.deixadas;
            continue;
        }
        if (std::any_of(linhas.begin(), linhas.end(), [&](const LinhaSaldo &l) { return registadas.contains(l.numRegisto); })) {
            ++r.convertidas;
            continue;
        }
        const std::vector<int> &doCodi = linhasDoCodi.value(codi);
        const bool nomeada = std::any_of(doCodi.begin(), doCodi.end(), [&](int n) {
            return relatorio.contains(QStringLiteral("(") + regra.saldos + QStringLiteral(" NumRegisto ") + QString::number(n)
                                      + QLatin1Char(')'));
        }) || (regra.outraLinha && relatorio.contains(regra.outraLinha(codi)));
        if (nomeada) {
            ++r.nomeadas;
            continue;
        }
        QStringList numeros;
        for (const LinhaSaldo &l : linhas)
            numeros << QString::number(l.numRegisto) + QLatin1Char(' ') + l.saldo.ParaTexto();
        r.perdidas << regra.saldos + QStringLiteral(" entity \"") + QString(e.key()).replace(QLatin1Char('\x1f'), QLatin1Char('/'))
                          + QStringLiteral("\": balance of its latest year not zero, no opening document, not named (rows ")
                          + numeros.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return r;
}
