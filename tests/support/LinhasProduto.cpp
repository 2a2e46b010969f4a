#include "support/LinhasProduto.h"

#include "db/Dialecto.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"


void CriaZdPr03(Ligacao &staging)
{
    CriaTabela(staging, LeDefinicaoTabela(QStringLiteral("ZDPR03\n"
                                                         "  NumRegisto identity\n"
                                                         "  CONVERTIDO varchar(1)\n"
                                                         "  CLIE varchar(10)\n"
                                                         "  FORN varchar(10)\n"
                                                         "  NUM1 varchar(10)\n"
                                                         "  NUM2 varchar(2)\n"
                                                         "  NUM3 varchar(4)\n"
                                                         "  TIPO varchar(1)\n"
                                                         "  CODI varchar(16)\n"
                                                         "  NOME varchar(40)\n"
                                                         "  PUNI money\n"
                                                         "  VALO money\n"
                                                         "  QUAN money\n"
                                                         "  DATA varchar(10)\n"
                                                         "  DESC1 money\n"
                                                         "  DESC2 money\n"
                                                         "  DESC3 money\n"
                                                         "  IVA money\n"
                                                         "  DESP money\n"
                                                         "  UNID varchar(10)\n"
                                                         "  VEND money\n"
                                                         "  TPRO money\n"
                                                         "  index Clie_Convertido_Num3_Num2_Num1 (CLIE, CONVERTIDO, NUM3, NUM2, NUM1)\n"
                                                         "  index Clie_Num1_Convertido (CLIE, NUM1, CONVERTIDO)\n"
                                                         "  index Forn_Convertido_Num1 (FORN, CONVERTIDO, NUM1)\n"
                                                         "  index Num1_Num2_Num3 (NUM1, NUM2, NUM3)\n")));
}

int32_t InsereLinhaZdPr03(Ligacao &staging, const LinhaZdPr03 &l)
{
    const auto m = [](Montante v) { return v.ParaVariant(); };
    const int32_t n =
        staging
            .InsereDevolveIdentidade(
                QStringLiteral("insert into ZDPR03 (CONVERTIDO,CLIE,FORN,NUM1,NUM2,NUM3,TIPO,CODI,NOME,PUNI,VALO,QUAN,"
                               "DATA,DESC1,DESC2,DESC3,IVA,DESP,UNID,VEND,TPRO) "
                               "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {l.convertido, l.clie, l.forn, l.num1, l.num2, l.num3, l.tipo, l.codi, l.nome, m(l.pUni), m(l.valo),
                 m(l.quan), l.data, m(l.desc1), m(l.desc2), m(l.desc3), m(l.iva), m(l.desp), l.uniD, m(l.vend),
                 m(l.tPro)})
            .toInt();
    staging.ConfirmaGrupo();
    return n;
}

void InsereProduto(Ligacao &destino, const ProdutoTeste &p)
{
    destino.Executa(QStringLiteral("insert into Produtos (Codigo,Descricao,ForneceExterno,UltPrecoCompra,UltPrecoCusto,"
                                   "PrecoMedioCusto) values (?,?,?,?,?,?)"),
                    {p.codigo, QStringLiteral("Produto ") + p.codigo, p.forneceExterno, p.ultPrecoCompra,
                     p.ultPrecoCusto, p.precoMedioCusto});
    destino.ConfirmaGrupo();
}

void InsereTabIva(Ligacao &destino, const QString &codigo, const QString &compraVenda, int taxa)
{
    destino.Executa(QStringLiteral("insert into TabIva (Codigo,Descricao,Taxa,CompraVenda) values (?,?,?,?)"),
                    {codigo, QStringLiteral("Iva"), Montante(taxa).ParaVariant(), compraVenda});
    destino.ConfirmaGrupo();
}
