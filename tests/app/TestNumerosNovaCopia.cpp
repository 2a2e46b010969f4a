// The sample company with two documents of one supplier, kind, number and
// date twice over (a real duplicate of legacy files, each with its own
// total), and the same among the other creditors' documents, converted by
// rows 15 to 31. Then a new copy of the files, in which one of each pair was
// taken out and another pair moved, and the rows of those documents run again
// with the delete option (row 15 with them: it reads the same product lines
// first): every document keeps the number the first run gave it.
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "support/ConversaoEmpresa.h"

#include <QSqlRecord>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace ConversaoEmpresa;

void AbreStaging(Ligacao &l, const QString &pasta)
{
    l.Abre(QStringLiteral("sqlite:") + pasta, QStringLiteral("ZD_") + Base, QStringLiteral("sa"), QString(), 30, 15);
}

// The first rows of a kind of documents that the rows convert.
std::vector<int> Documentos(Ligacao &staging, const QString &tabela, const QString &num2, int quantos)
{
    std::vector<int> r;
    Registos q;
    q.Abre(staging, QStringLiteral("select NumRegisto from ") + tabela
                        + QStringLiteral(" where Num2=? and Codi<>'' and Valo>0 and Data<>'' order by NumRegisto"),
           Registos::Modo::Leitura, {num2});
    for (; !q.Fim() && static_cast<int>(r.size()) < quantos; q.MoveSeguinte())
        r.push_back(q.Valor(0).toInt());
    return r;
}

// A copy of the row at the end of the file, its total raised by `mais`.
void Duplica(Ligacao &staging, const QString &tabela, int numRegisto, int mais)
{
    QStringList colunas;
    const QSqlRecord campos = staging.BaseEscrita().record(tabela);
    for (int i = 0; i < campos.count(); ++i)
        if (campos.fieldName(i).compare(QLatin1String("NumRegisto"), Qt::CaseInsensitive) != 0)
            colunas << campos.fieldName(i);
    const QString lista = colunas.join(QLatin1Char(','));
    staging.Executa(QStringLiteral("insert into ") + tabela + QStringLiteral(" (") + lista + QStringLiteral(") select ")
                        + lista + QStringLiteral(" from ") + tabela + QStringLiteral(" where NumRegisto=?"),
                    {numRegisto});
    staging.Executa(QStringLiteral("update ") + tabela + QStringLiteral(" set Valo=Valo+? where NumRegisto=(select "
                                                                        "max(NumRegisto) from ")
                        + tabela + QLatin1Char(')'),
                    {mais});
}

void MaisNoTotal(Ligacao &staging, const QString &tabela, int numRegisto, int mais)
{
    staging.Executa(QStringLiteral("update ") + tabela + QStringLiteral(" set Valo=Valo+? where NumRegisto=?"),
                    {mais, numRegisto});
}

// Each document as its party, type, source number, date and total, with the
// number the target gave it.
QStringList Numeros(const QString &pasta)
{
    Ligacao destino;
    destino.Abre(QStringLiteral("sqlite:") + pasta, Base, QStringLiteral("sa"), QString(), 30, 15);
    QStringList r;
    Registos q;
    q.Abre(destino, QStringLiteral("select Codigo, Tipo, NumeroFor, Data, TotalDoc, Numero from MovFornece"));
    for (; !q.Fim(); q.MoveSeguinte()) {
        QStringList c;
        for (int i = 0; i < q.NumeroCampos(); ++i)
            c << q.Valor(i).toString();
        r << c.join(QLatin1Char('|'));
    }
    std::sort(r.begin(), r.end());
    return r;
}

TEST(NumerosNovaCopia, DuplicadosRetiradosEMudadosDeLugar)
{
    const Empresa &empresa = Empresa::Uma();
    const QString trabalho = empresa.Pasta(QStringLiteral("numeros-nova-copia"));
    CopiaPasta(empresa.Mestres(), trabalho);
    const struct {
        QString tabela, num2;
    } pares[] = {{QStringLiteral("ZDFR03"), QStringLiteral("PG")}, {QStringLiteral("ZDOC03"), QStringLiteral("FT")}};
    {
        Ligacao staging;
        AbreStaging(staging, trabalho);
        for (const auto &p : pares)
            for (int n : Documentos(staging, p.tabela, p.num2, 2))
                Duplica(staging, p.tabela, n, 1);
        staging.ConfirmaGrupo();
    }
    const Execucao primeira = Executa(trabalho, Historico, false);
    ASSERT_FALSE(primeira.erro) << primeira.mensagens.join(QLatin1Char('\n')).toStdString();
    const QStringList primeiros = Numeros(trabalho);

    empresa.Copia(trabalho);
    {
        Ligacao staging;
        AbreStaging(staging, trabalho);
        for (const auto &p : pares) {
            const std::vector<int> n = Documentos(staging, p.tabela, p.num2, 2);
            ASSERT_EQ(n.size(), 2u);
            // The first of one pair taken out: the second in its place.
            MaisNoTotal(staging, p.tabela, n[0], 1);
            // The other pair the other way round.
            Duplica(staging, p.tabela, n[1], 0);
            MaisNoTotal(staging, p.tabela, n[1], 1);
        }
        staging.ConfirmaGrupo();
    }
    const Execucao deNovo = Executa(trabalho, {u"MovCliente", u"MovFornece", u"MovFornece_OC"}, true);
    EXPECT_FALSE(deNovo.erro) << deNovo.mensagens.join(QLatin1Char('\n')).toStdString();
    const QStringList agora = Numeros(trabalho);
    EXPECT_EQ(agora.size() + 2, primeiros.size());
    const QStringList outros = EmFalta(agora, {primeiros});
    EXPECT_TRUE(outros.isEmpty()) << outros.join(QLatin1Char('\n')).toStdString();
}

} // namespace
