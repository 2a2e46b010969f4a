#include "support/ServidorTeste.h"

#include "common/Janela.h"
#include "db/Esquema.h"
#include "db/ErroBD.h"
#include "db/Registos.h"

#include <QFile>

void ServidorTeste::SetUp()
{
    ASSERT_TRUE(pasta.isValid());
    Ligacao master;
    master.Abre(Servidor(), QStringLiteral("MASTER"), QStringLiteral("sa"), QString(), 30, 15);
    master.CriaBaseDados(NomeDestino());
    destino.Abre(Servidor(), NomeDestino(), QStringLiteral("sa"), QString(), 30, 15);
    CriaTabelasEsquema(destino);
    destino.Executa(QStringLiteral("insert into ParamGeral (ZerarClientes, ZerarFornece, ZerarProduto, CasaDec, CasaDecPreco, AnoCalculo) values (0,0,0,2,2,'2014')"));
    destino.ConfirmaGrupo();
    janela.servidor = Servidor();
    janela.baseDados = NomeDestino();
    DefineJanela(&janela);
}

void ServidorTeste::TearDown()
{
    staging.Fecha();
    destino.Fecha();
    DefineJanela(nullptr);
}

void ServidorTeste::CriaStaging()
{
    Ligacao master;
    master.Abre(Servidor(), QStringLiteral("MASTER"), QStringLiteral("sa"), QString(), 30, 15);
    if (!master.ExisteBaseDados(NomeStaging()))
        master.CriaBaseDados(NomeStaging());
    staging.Abre(Servidor(), NomeStaging(), QStringLiteral("sa"), QString(), 30, 15);
}

void ServidorTeste::CriaTabelaStaging(const QString &definicao)
{
    CriaTabela(staging, LeDefinicaoTabela(definicao));
}

void ServidorTeste::Insere(Ligacao &l, const QString &tabela, const QStringList &colunas, const QVariantList &valores)
{
    QStringList marcas;
    for (int i = 0; i < colunas.size(); ++i)
        marcas << QStringLiteral("?");
    l.Executa(QStringLiteral("insert into %1 (%2) values (%3)").arg(tabela, colunas.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))),
              valores);
    l.ConfirmaGrupo();
}

QVariant ServidorTeste::Valor(Ligacao &l, const QString &sql)
{
    Registos r;
    r.Abre(l, sql);
    return r.Fim() ? QVariant() : r.Valor(0);
}

QStringList ServidorTeste::LinhasConsulta(Ligacao &l, const QString &sql, QChar separador)
{
    QStringList r;
    Registos q;
    q.Abre(l, sql);
    for (; !q.Fim(); q.MoveSeguinte()) {
        QStringList c;
        for (int i = 0; i < q.NumeroCampos(); ++i)
            c << q.Valor(i).toString();
        r << c.join(separador);
    }
    return r;
}

int ServidorTeste::Conta(Ligacao &l, const QString &tabela, const QString &condicao)
{
    return Valor(l, QStringLiteral("select count(*) from ") + tabela + (condicao.isEmpty() ? QString() : QStringLiteral(" where ") + condicao)).toInt();
}

QStringList ServidorTeste::LinhasFicheiroRelatorio() const
{
    QFile f(CaminhoRelatorio());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}
