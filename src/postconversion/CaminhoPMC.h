#pragma once

#include "postconversion/CustoMedio.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

// A line that the recalculation cannot work with: the run ends, naming it.
class ErroLinhaCusto : public std::runtime_error {
public:
    ErroLinhaCusto(long numero, const QString &descricao, int64_t numRegisto, const QString &coluna);
    long Numero() const { return numero_; }
    const QString &Descricao() const { return descricao_; }
    int64_t NumRegisto() const { return numRegisto_; }
    const QString &Coluna() const { return coluna_; }

private:
    long numero_;
    QString descricao_;
    int64_t numRegisto_;
    QString coluna_;
};

// The recalculation's walk over all of one product's lines, in order of date
// and record: the average cost stored on each line and the re-pricing of the
// entries of the types "AC+" and "AC-". Formula 1 takes the average at each
// entry's date from sums kept as it goes (each line on or before the date, the
// lines re-priced so far at their new value); formulas 2 and 3 run their own
// average, which gives 0 where the stock carrying the value is gone.
class CaminhoPMC {
public:
    // How formula 1 finds the sums at a date: kept as the walk goes, or summed
    // anew over every line at each call (the definition, for comparison).
    enum class Somas { Acumuladas, Directas };

    CaminhoPMC(int formula, int32_t casasDecimais, Somas somas = Somas::Acumuladas);
    // The walk of one product's lines.
    CaminhoPMC(int formula, int32_t casasDecimais, std::vector<LinhaCusto> linhas,
               Somas somas = Somas::Acumuladas);

    // One walk per product: the lines go into LinhasNovas(), then Comeca().
    // The room of one product's lines is kept for the next: freeing and taking
    // it again for every product costs more than the walk.
    std::vector<LinhaCusto> &LinhasNovas() { return linhas_; }
    void Comeca();

    // The product's average cost over all its lines as read (PrecoMedioCusto).
    Montante PrecoMedioProduto() const { return precoProduto_; }

    bool Fim() const { return indice_ >= linhas_.size(); }
    const LinhaCusto &Linha() const { return linhas_[indice_]; }

    // The line's re-pricing, when it is an "AC+" or "AC-" entry.
    struct Repreco {
        Montante preco;
        Montante valorIliq;
    };
    // First half of a line: the average at it and its re-pricing, to be
    // written before the second half may fail.
    std::optional<Repreco> Repreca();
    // Second half: the running values move on past the line; the line's
    // average cost. The walk then stands on the next line.
    Montante Conclui();

private:
    // Sums of formula 1, wide enough never to overflow on the way.
    struct Acumulado {
        __int128 quant = 0, qxp = 0, desco = 0, desp = 0, facturaDesconto = 0;
        void Soma(const LinhaCusto &l, int sinal);
        Acumulado operator+(const Acumulado &o) const;
        std::optional<SomasPMC> Somas() const;
    };
    // The "E+" lines and the "E-" lines.
    struct Par {
        Acumulado entradas, estornos;
        void Soma(const LinhaCusto &l, int sinal);
    };

    Montante PMCFormula1Em(std::size_t i) const;
    void ComecaData(std::size_t i);
    void AvancaSomas(std::size_t i);
    void AvancaMedia(const LinhaCusto &l);

    int formula_;
    int32_t casas_;
    Somas somas_;
    std::vector<LinhaCusto> linhas_;                    // as the walk leaves them (re-priced)
    std::vector<std::optional<Montante>> valoresLidos_; // formula 1: each ValorIliq as read
    std::size_t indice_ = 0;
    bool repreco_ = false;              // Repreca done for the current line
    Montante precoProduto_;
    Montante pmc_;
    Montante stockValorizado_, stockReal_, valorAnterior_, valorMovimento_;

    // Formula 1 kept as it goes: the lines before the current one at their
    // current value (all of them, and those with a date), and at their value
    // as read the lines from the current one to the end of its date and to
    // the end of the product.
    Par antes_, antesDatadas_, restoData_, resto_;
    std::vector<std::size_t> fimData_; // past the last line of each line's date
};
