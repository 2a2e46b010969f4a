// What the delete of a row of documents leaves for other rows to do: kept in
// the target with the delete, whole, so that no interruption loses it.
#include "db/Ligacao.h"
#include "exactlyonce/ConverterDeNovo.h"
#include "exactlyonce/EliminaConvertidos.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "exactlyonce/TabelasPrograma.h"
#include "support/ServidorTeste.h"

#include <algorithm>
#include <vector>

namespace {

class EliminaConvertidosTeste : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        for (const char *t : {"ZDCL03", "ZDPR03", "ZDAT01"}) {
            CriaTabelaStaging(QString::fromLatin1(t) + QStringLiteral("\n  NumRegisto identity\n  Convertido varchar(1)\n"));
            for (int i = 0; i < 3; ++i)
                Insere(staging, QString::fromLatin1(t), {QStringLiteral("Convertido")}, {QStringLiteral("N")});
        }
        PreparaRegistosConvertidos(destino);
    }

    int64_t Documento(const QString &cliente, const QString &tipo)
    {
        return destino
            .InsereDevolveIdentidade(QStringLiteral("insert into MovCliente (Codigo, Tipo, Ano, Numero, Afecta, TotalDoc, "
                                                    "SaldoDoc) values (?, ?, '2014', '00000001', 'D+', 80, 0)"),
                                     {cliente, tipo})
            .toLongLong();
    }
    int64_t Atribuicao(const QString &cliente)
    {
        return destino
            .InsereDevolveIdentidade(QStringLiteral("insert into Atribui (CliFor, Terceiro, Tipo0, Ano0, Num0, Tipo1, Ano1, "
                                                    "Num1, Avalor) values ('C', ?, 'FAC', '2014', '00000001', 'REC', "
                                                    "'2014', '00000001', 80)"),
                                     {cliente})
            .toLongLong();
    }
    int64_t Linha(const QString &cliFor)
    {
        return destino
            .InsereDevolveIdentidade(
                QStringLiteral("insert into MovProduto (Tipo, Aplic, CliFor) values ('AS+', 'ST', ?)"), {cliFor})
            .toLongLong();
    }
    // Staging row n of a table converted into the given target rows.
    void Converte(const QString &tabelaStaging, int n, const std::vector<std::pair<QString, int64_t>> &linhas)
    {
        UnidadeConversao unidade(destino, &staging);
        OrigemConversao origem(tabelaStaging, n);
        for (const auto &[tabela, numero] : linhas)
            RegistaDestino(tabela, numero);
        MarcaConvertido(staging, tabelaStaging, n);
        unidade.Confirma();
    }
    QString Convertidos(const QString &tabela)
    {
        QString r;
        for (int i = 1; i <= 3; ++i)
            r += Valor(staging, QStringLiteral("select Convertido from %1 where NumRegisto=%2").arg(tabela).arg(i)).toString();
        return r;
    }
    QStringList Pedidas()
    {
        QStringList r;
        for (const LinhaPorConverter &l : LeLinhasPorConverter(destino))
            r << l.seccao + QLatin1Char('<') + l.pedidaPor + QLatin1Char(' ')
                     + QLatin1Char(static_cast<char>(l.motivo));
        return r;
    }
};

// Another client's documents of the same keys, written first, and their
// allocation (made by the allocation tabs) stay as they were; the allocation
// the allocation row converted goes with its record, that row asked to
// convert again; the client leftover lines the leftover row posted go back to
// the documents' row, that row asked too; the supplier leftovers stay.
TEST_F(EliminaConvertidosTeste, OQueOutrasLinhasFazemDeNovoFicaPedidoNoDestino)
{
    const int64_t facOutro = Documento(QStringLiteral("CLI2"), QStringLiteral("FAC"));
    const int64_t recOutro = Documento(QStringLiteral("CLI2"), QStringLiteral("REC"));
    Atribuicao(QStringLiteral("CLI2"));
    destino.ConfirmaGrupo();
    {
        SeccaoConversao s(destino, staging, QStringLiteral("MOVCLIENTE"));
        Converte(QStringLiteral("ZDCL03"), 1, {{QStringLiteral("MovCliente"), Documento(QStringLiteral("CLI1"), QStringLiteral("FAC"))}});
        Converte(QStringLiteral("ZDCL03"), 2, {{QStringLiteral("MovCliente"), Documento(QStringLiteral("CLI1"), QStringLiteral("REC"))}});
    }
    {
        SeccaoConversao s(destino, staging, QStringLiteral("MOVCLIENTE_ATRIBUI"));
        Converte(QStringLiteral("ZDAT01"), 1, {{QStringLiteral("Atribui"), Atribuicao(QStringLiteral("CLI1"))}});
    }
    {
        SeccaoConversao s(destino, staging, QStringLiteral("MOVPRODUTO_INCONSISTENCIA"));
        Converte(QStringLiteral("ZDPR03"), 2, {{QStringLiteral("MovProduto"), Linha(QStringLiteral("C"))}});
        Converte(QStringLiteral("ZDPR03"), 3, {{QStringLiteral("MovProduto"), Linha(QStringLiteral("F"))}});
    }
    destino.ConfirmaGrupo();
    staging.ConfirmaGrupo();

    EliminaConvertidos(destino, staging, QStringLiteral("MOVCLIENTE"));

    EXPECT_EQ(LinhasConsulta(destino, QStringLiteral("select Terceiro from Atribui")), QStringList{QStringLiteral("CLI2")});
    EXPECT_EQ(Valor(destino, QStringLiteral("select SaldoDoc from MovCliente where NumRegisto=%1").arg(facOutro)).toInt(), 0);
    EXPECT_EQ(Valor(destino, QStringLiteral("select SaldoDoc from MovCliente where NumRegisto=%1").arg(recOutro)).toInt(), 0);
    EXPECT_EQ(Convertidos(QStringLiteral("ZDAT01")), QStringLiteral("NNN"));
    EXPECT_EQ(LinhasConsulta(destino, QStringLiteral("select CliFor from MovProduto")), QStringList{QStringLiteral("F")});
    EXPECT_EQ(Convertidos(QStringLiteral("ZDPR03")), QStringLiteral("NNS"));
    EXPECT_EQ(Conta(destino, QStringLiteral("RegistosConvertidos"), QStringLiteral("Seccao='MOVPRODUTO_INCONSISTENCIA'")), 1);
    const QStringList todas{QStringLiteral("MOVCLIENTE<MOVCLIENTE C"), QStringLiteral("MOVCLIENTE_ATRIBUI<MOVCLIENTE A"),
                            QStringLiteral("MOVPRODUTO_INCONSISTENCIA<MOVCLIENTE L")};
    EXPECT_EQ(Pedidas(), todas);

    // Asked until what each asked is done; a second delete finds nothing
    // more to take and asks nothing twice.
    EliminaConvertidos(destino, staging, QStringLiteral("MOVCLIENTE"));
    EXPECT_EQ(Pedidas(), todas);
    // The allocation row run before the documents are back converts nothing.
    {
        SeccaoConversao s(destino, staging, QStringLiteral("MOVCLIENTE_ATRIBUI"));
        SeccaoConcluida();
    }
    EXPECT_EQ(Pedidas(), todas);
    // The documents' row to its end, its document taking the leftover line
    // back: the leftover row has nothing left to do.
    {
        SeccaoConversao s(destino, staging, QStringLiteral("MOVCLIENTE"));
        Converte(QStringLiteral("ZDCL03"), 1, {{QStringLiteral("MovCliente"), Documento(QStringLiteral("CLI1"), QStringLiteral("FAC"))}});
        Converte(QStringLiteral("ZDPR03"), 2, {{QStringLiteral("MovProduto"), Linha(QStringLiteral("C"))}});
        SeccaoConcluida();
    }
    EXPECT_EQ(Pedidas(), QStringList{QStringLiteral("MOVCLIENTE_ATRIBUI<MOVCLIENTE A")});
    {
        SeccaoConversao s(destino, staging, QStringLiteral("MOVCLIENTE_ATRIBUI"));
        Converte(QStringLiteral("ZDAT01"), 1, {{QStringLiteral("Atribui"), Atribuicao(QStringLiteral("CLI1"))}});
        SeccaoConcluida();
    }
    EXPECT_TRUE(Pedidas().isEmpty()) << Pedidas().join(QLatin1Char('\n')).toStdString();
}

// The delete records that its row must convert to its end; a request of an
// earlier version, which names no staging rows,
// is done when its row converts to its end, and only then; one whose rows
// came from an earlier copy, when its row converts to its end from the
// current one.
TEST_F(EliminaConvertidosTeste, PedidosSemAsLinhasDaCopiaActual)
{
    EliminaConvertidos(destino, staging, QStringLiteral("MOVCLIENTE"));
    const std::vector<LinhaPorConverter> pedidos = LeLinhasPorConverter(destino);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].motivo, MotivoLinhaPorConverter::Concluir);

    destino.Executa(QStringLiteral("insert into LinhasPorConverter (Seccao, PedidaPor, Motivo) values "
                                   "('MOVCLIENTE_ATRIBUI', 'MOVCLIENTE', 'A')"));
    PedeLinhaPorConverter(destino, QStringLiteral("MOVPRODUTO_INCONSISTENCIA"), QStringLiteral("MOVFORNECE"),
                          MotivoLinhaPorConverter::LinhasRetomadas, {{QStringLiteral("ZDPR03"), 3, QStringLiteral("{outra}")}});
    destino.ConfirmaGrupo();
    const QString atribuicoes = QStringLiteral("MOVCLIENTE_ATRIBUI<MOVCLIENTE A");
    const QString sobrantes = QStringLiteral("MOVPRODUTO_INCONSISTENCIA<MOVFORNECE L");
    const struct {
        const char *seccao;
        QStringList pedidas; // still asked once it converted to its end
    } passos[] = {
        {"MOVCLIENTE", {atribuicoes, sobrantes}},
        {"MOVFORNECE", {atribuicoes, sobrantes}},
        {"MOVPRODUTO_INCONSISTENCIA", {atribuicoes}},
        {"MOVCLIENTE_ATRIBUI", {}},
    };
    for (const auto &p : passos) {
        SeccaoConversao s(destino, staging, QString::fromLatin1(p.seccao));
        SeccaoConcluida();
        EXPECT_EQ(Pedidas(), p.pedidas) << p.seccao;
    }
}

// A request's row that runs to its end over the staging rows asked of it:
// those it converts are done, and so are those it runs over and cannot
// convert (a value it refuses, a document not found), named once in the
// report as the request ends without them; one it never reached stays asked.
TEST_F(EliminaConvertidosTeste, PedidoAcabaComAsLinhasQueFalham)
{
    const struct {
        const char *nome;
        std::vector<int> convertidas, percorridas; // of ZDAT01 1 and 2, asked
        bool pedida;                               // still asked once the row ended
        QStringList relatorio;
    } casos[] = {
        {"ambas convertidas", {1, 2}, {1, 2}, false, {}},
        {"uma falha", {1}, {1, 2}, false,
         {QStringLiteral("Não Convertido de Novo-> MOVCLIENTE_ATRIBUI: ZdAt01 NumRegisto 2, eliminados com os documentos "
                         "de MOVCLIENTE, falharam nesta conversão e deixam de ser pedidos; corrija-os e converta a linha de "
                         "novo.")}},
        {"ambas falham", {}, {1, 2}, false,
         {QStringLiteral("Não Convertido de Novo-> MOVCLIENTE_ATRIBUI: ZdAt01 NumRegisto 1, 2, eliminados com os "
                         "documentos de MOVCLIENTE, falharam nesta conversão e deixam de ser pedidos; corrija-os e "
                         "converta a linha de novo.")}},
        {"uma não alcançada", {1}, {1}, true, {}},
    };
    const auto atribuicoesPedidas = [&] { return Pedidas().filter(QStringLiteral("MOVCLIENTE_ATRIBUI<")); };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        destino.Executa(QStringLiteral("delete from LinhasPorConverter"));
        destino.Executa(QStringLiteral("delete from OrigensPorConverter"));
        destino.Executa(QStringLiteral("delete from RegistosConvertidos"));
        destino.Executa(QStringLiteral("delete from MovCliente"));
        destino.Executa(QStringLiteral("delete from Atribui"));
        destino.ConfirmaGrupo();
        {
            SeccaoConversao s(destino, staging, QStringLiteral("MOVCLIENTE"));
            Converte(QStringLiteral("ZDCL03"), 1, {{QStringLiteral("MovCliente"), Documento(QStringLiteral("CLI1"), QStringLiteral("FAC"))}});
            Converte(QStringLiteral("ZDCL03"), 2, {{QStringLiteral("MovCliente"), Documento(QStringLiteral("CLI1"), QStringLiteral("REC"))}});
        }
        {
            SeccaoConversao s(destino, staging, QStringLiteral("MOVCLIENTE_ATRIBUI"));
            Converte(QStringLiteral("ZDAT01"), 1, {{QStringLiteral("Atribui"), Atribuicao(QStringLiteral("CLI1"))}});
            Converte(QStringLiteral("ZDAT01"), 2, {{QStringLiteral("Atribui"), Atribuicao(QStringLiteral("CLI1"))}});
        }
        destino.ConfirmaGrupo();
        staging.ConfirmaGrupo();
        EliminaConvertidos(destino, staging, QStringLiteral("MOVCLIENTE"));
        ASSERT_EQ(atribuicoesPedidas(), QStringList{QStringLiteral("MOVCLIENTE_ATRIBUI<MOVCLIENTE A")});

        janela.relatorio.clear();
        {
            SeccaoConversao s(destino, staging, QStringLiteral("MOVCLIENTE_ATRIBUI"));
            for (int n : c.percorridas) {
                if (std::find(c.convertidas.begin(), c.convertidas.end(), n) != c.convertidas.end())
                    Converte(QStringLiteral("ZDAT01"), n, {{QStringLiteral("Atribui"), Atribuicao(QStringLiteral("CLI1"))}});
                LinhaPercorrida(QStringLiteral("ZdAt01"), n);
            }
            SeccaoConcluida();
        }
        EXPECT_EQ(!atribuicoesPedidas().isEmpty(), c.pedida);
        EXPECT_EQ(janela.LinhasRelatorio().filter(QStringLiteral("Não Convertido de Novo-> ")).join(QLatin1Char('\n')).toStdString(),
                  c.relatorio.join(QLatin1Char('\n')).toStdString());

        // Run again, the row says nothing more of them.
        janela.relatorio.clear();
        {
            SeccaoConversao s(destino, staging, QStringLiteral("MOVCLIENTE_ATRIBUI"));
            SeccaoConcluida();
        }
        EXPECT_EQ(!atribuicoesPedidas().isEmpty(), c.pedida);
        EXPECT_TRUE(janela.LinhasRelatorio().filter(QStringLiteral("Não Convertido de Novo-> ")).isEmpty());
    }
}

// A delete interrupted at its commit leaves nothing asked and nothing taken.
TEST_F(EliminaConvertidosTeste, EliminacaoInterrompidaNadaPede)
{
    {
        SeccaoConversao s(destino, staging, QStringLiteral("MOVCLIENTE"));
        Converte(QStringLiteral("ZDCL03"), 1, {{QStringLiteral("MovCliente"), Documento(QStringLiteral("CLI1"), QStringLiteral("FAC"))}});
    }
    {
        SeccaoConversao s(destino, staging, QStringLiteral("MOVCLIENTE_ATRIBUI"));
        Converte(QStringLiteral("ZDAT01"), 1, {{QStringLiteral("Atribui"), Atribuicao(QStringLiteral("CLI1"))}});
    }
    destino.ConfirmaGrupo();
    staging.ConfirmaGrupo();
    Ligacao::SimulaQueda(1);
    EXPECT_ANY_THROW(EliminaConvertidos(destino, staging, QStringLiteral("MOVCLIENTE")));
    const bool caiu = Ligacao::Caiu();
    Ligacao::FimDaQueda();
    ASSERT_TRUE(caiu);
    EXPECT_EQ(Conta(destino, QStringLiteral("Atribui")), 1);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente")), 1);
    EXPECT_TRUE(Pedidas().isEmpty());
}

} // namespace
