#include "db/ComandoPreparado.h"

#include "db/Ligacao.h"
#include "db/ValorBD.h"

#include <QSqlError>
#include <QSqlQuery>

ComandoPreparado::ComandoPreparado(Ligacao &ligacao, const QString &sql)
    : ligacao_(ligacao), sql_(sql), escrita_(Ligacao::EhEscrita(sql))
{
    consulta_ = std::make_unique<QSqlQuery>(ligacao.BaseEscrita());
    if (!consulta_->prepare(sql))
        ligacao.LancaErro(consulta_->lastError(), sql);
}

ComandoPreparado::~ComandoPreparado() = default;

void ComandoPreparado::Executa(const std::vector<QVariant> &parametros)
{
    ligacao_.BaseEscrita();
    ligacao_.PreparaGrupo(escrita_);
    for (std::size_t i = 0; i < parametros.size(); ++i)
        consulta_->bindValue(static_cast<int>(i), ValorParaBD(parametros[i]));
    if (!consulta_->exec())
        ligacao_.LancaErro(consulta_->lastError(), sql_);
    ligacao_.NotaEscrita();
}
