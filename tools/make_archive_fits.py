#!/usr/bin/python3
"""Writes small FITS spectra in the layouts archives ship, for the tests and as fuzz seeds, and
further seeds of layouts CFITSIO reads on the reader's behalf (tile-compressed images, which
are refused, and ASCII tables).

Each file is modelled on the header of a real product of that archive, as the archive's public
description of the format gives it (named beside each maker below), cut down to the keywords
that tell the layout and a few pixels of a known spectrum:

  flux[i] = 1 + 0.01 i (i from 0), except where a file says otherwise.

Usage: tools/make_archive_fits.py <fixture directory> <fuzz seed directory>
e.g.   tools/make_archive_fits.py tests/workspace/fixtures/fits fuzz/corpus/fits

Needs astropy (Debian: python3-astropy), run with the system Python. The same bytes every run.
"""
import os
import sys

import numpy as np
from astropy.io import fits

PIXELS = 40


def known_flux(pixels=PIXELS, offset=0.0):
    return (1.0 + offset + 0.01 * np.arange(pixels)).astype(np.float32)


def sdss_spspec():
    """SDSS DR1-DR7 spSpec-mmmmm-pppp-fff.fit (SDSS DR7 data model, "spSpec" flat file): a
    4-row float image (spectrum, continuum-subtracted spectrum, noise, mask), log-linear vacuum
    wavelengths 10^(COEFF0 + COEFF1 i), followed by binary tables of line fits."""
    data = np.zeros((4, PIXELS), dtype=np.float32)
    data[0] = known_flux()
    data[1] = data[0] - 1.0
    data[2] = 0.1
    data[2, 5] = 0.0  # noise 0: a bad pixel
    data[2, 6] = 0.0
    data[3, 5] = 1 << 22
    primary = fits.PrimaryHDU(data)
    h = primary.header
    for name, value in [
        ("TAI", 4474845874.54), ("RA", 261.30167), ("DEC", 60.926492), ("EQUINOX", 2000.0),
        ("RADECSYS", "FK5"), ("AIRMASS", 1.28831), ("DATE-OBS", "2000-09-05"),
        ("OBJTYPE", "SPECTROPHOTO_STD"), ("PLATEID", 354), ("MJD", 51792), ("FIBERID", 1),
        ("COEFF0", 3.5798), ("COEFF1", 0.0001), ("CRVAL1", 3.5798), ("CD1_1", 0.0001),
        ("CRPIX1", 1.0), ("CTYPE1", "LINEAR"), ("DC-FLAG", 1),
        ("BUNIT", "1e-17 erg/cm/s^2/Ang"), ("NAME", "354-51792-1"), ("SPEC_CLN", 1),
    ]:
        h[name] = value
    lines = fits.BinTableHDU.from_columns([
        fits.Column(name="restWave", format="E", array=np.array([4862.68], dtype=np.float32)),
        fits.Column(name="height", format="E", array=np.array([-3.5], dtype=np.float32)),
    ])
    return fits.HDUList([primary, lines])


def lamost_image():
    """LAMOST DR1-DR7 low-resolution spectrum (LAMOST DR5 data model, "spec-MJD-PLANID_spNN-FFF"
    .fits): a 5-row float image of flux, inverse variance, wavelength, and-mask and or-mask,
    vacuum wavelengths also given by CRVAL1/CD1_1 and COEFF0/COEFF1 in log10, as real LAMOST
    files give them."""
    data = np.zeros((5, PIXELS), dtype=np.float32)
    data[0] = known_flux()
    data[1] = 100.0
    data[1, 3] = 0.0  # inverse variance 0
    data[2] = 10 ** (3.5798 + 0.0001 * np.arange(PIXELS))
    data[3, 7] = 4  # and-mask set
    data[4, 7] = 4
    data[4, 9] = 2  # or-mask only: kept
    primary = fits.PrimaryHDU(data)
    h = primary.header
    for name, value in [
        ("TELESCOP", "LAMOST"), ("OBSID", 101001), ("DATA_V", "LAMOST DR5"),
        ("OBJNAME", "KORVA-TEST"), ("RA", 332.70275), ("DEC", 0.43536), ("CLASS", "STAR"),
        ("SUBCLASS", "G2"), ("CRVAL1", 3.5798), ("CD1_1", 0.0001), ("CRPIX1", 0.0),
        ("CTYPE1", "LINEAR"), ("DC-FLAG", 1), ("VACUUM", True),
        ("COEFF0", 3.5798), ("COEFF1", 0.0001),
        ("ROW1", "Flux"), ("ROW2", "Inverse"), ("ROW3", "WaveLength"), ("ROW4", "Andmask"),
        ("ROW5", "Ormask"),
    ]:
        h[name] = value
    return fits.HDUList([primary])


def lamost_pilot_image():
    """LAMOST pilot survey and DR1 low-resolution spectrum (LAMOST's pilot-data description,
    pipeline v2.6): the same 5-row image, but row 3 holds the continuum-normalised flux, not the
    wavelengths, which only COEFF0/COEFF1 give."""
    hdus = lamost_image()
    data = hdus[0].data
    data[2] = 1.0 + 0.001 * np.sin(np.arange(PIXELS))
    h = hdus[0].header
    h["DATA_V"] = "LAMOST DR1"
    h["CRPIX1"] = 1.0
    for name in ("ROW1", "ROW2", "ROW3", "ROW4", "ROW5"):
        del h[name]
    return hdus


def lamost_mrs():
    """LAMOST medium-resolution spectrum (LAMOST MRS data model, "med-MJD-PLANID_spNN-FFF.fits"):
    an empty primary and one binary table per arm, COADD_B (blue) then COADD_R (red), one row
    per pixel with FLUX, IVAR, LOGLAM (vacuum), ANDMASK and ORMASK, then single exposures."""
    def arm(name, log0, ivar0, masked):
        ivar = np.full(PIXELS, 50.0, dtype=np.float32)
        ivar[ivar0] = 0.0
        andmask = np.zeros(PIXELS, dtype=np.int16)
        andmask[masked] = 2
        return fits.BinTableHDU.from_columns([
            fits.Column(name="FLUX", format="E", array=known_flux()),
            fits.Column(name="IVAR", format="E", array=ivar),
            fits.Column(name="LOGLAM", format="E",
                        array=(log0 + 0.00002 * np.arange(PIXELS)).astype(np.float32)),
            fits.Column(name="ANDMASK", format="I", array=andmask),
            fits.Column(name="ORMASK", format="I", array=andmask),
        ], name=name)
    primary = fits.PrimaryHDU()
    for name, value in [("TELESCOP", "LAMOST"), ("DATA_V", "LAMOST DR7"), ("N_EXTEN", 2),
                        ("OBSID", 681001015)]:
        primary.header[name] = value
    return fits.HDUList([primary, arm("COADD_B", 3.6946, 4, 8), arm("COADD_R", 3.8000, 5, 9)])


def sdss_dr8_coadd():
    """SDSS DR8 and later spec-PLATE-MJD-FIBER.fits (SDSS DR8 data model, "spec" file): an empty
    primary and the COADD table, one row per pixel with flux, loglam (vacuum), ivar, and_mask and
    or_mask; and_mask bits as SDSS's SPPIXMASK defines them."""
    ivar = np.full(PIXELS, 4.0, dtype=np.float32)
    ivar[10] = 0.0
    ivar[12] = 0.0
    and_mask = np.zeros(PIXELS, dtype=np.int32)
    and_mask[4] = 1 << 4    # MANYBADCOLUMNS: a fibre-wide note, the pixel is measured: kept
    and_mask[6] = 1 << 16   # NEARBADPIXEL: kept
    and_mask[8] = 1 << 23   # BRIGHTSKY: left out
    and_mask[12] = 1 << 24  # NODATA, inverse variance 0: left out
    table = fits.BinTableHDU.from_columns([
        fits.Column(name="flux", format="E", array=known_flux()),
        fits.Column(name="loglam", format="E",
                    array=(3.5798 + 0.0001 * np.arange(PIXELS)).astype(np.float32)),
        fits.Column(name="ivar", format="E", array=ivar),
        fits.Column(name="and_mask", format="J", array=and_mask),
        fits.Column(name="or_mask", format="J", array=and_mask),
    ], name="COADD")
    primary = fits.PrimaryHDU()
    for name, value in [("TELESCOP", "SDSS 2.5-M"), ("PLATEID", 266), ("MJD", 51602),
                        ("FIBERID", 13)]:
        primary.header[name] = value
    return fits.HDUList([primary, table])


def sdss_spspec_mask_bits():
    """The spSpec image of sdss_spspec() with informational and unusable bits in its mask row:
    MANYBADCOLUMNS at pixel 8 (kept), BRIGHTSKY at pixel 9 and NODATA at pixel 11 (left out)."""
    hdus = sdss_spspec()
    data = hdus[0].data
    data[3, 8] = 1 << 4
    data[3, 9] = 1 << 23
    data[3, 11] = 1 << 24
    return hdus


def sdss_spplate():
    """SDSS DR1-DR7 spPlate-PLATE-MJD.fits (SDSS data model, "spPlate"): one image line per fibre
    (here 3), log-linear vacuum wavelengths by COEFF0/COEFF1 and no FIBERID, then the inverse
    variance and the and-mask as images of the same shape."""
    flux = np.stack([known_flux(), known_flux(offset=20.0), known_flux(offset=40.0)])
    ivar = np.full(flux.shape, 9.0, dtype=np.float32)
    ivar[0, 2] = 0.0
    ivar[1, 3] = 0.0
    and_mask = np.zeros(flux.shape, dtype=np.int32)
    and_mask[0, 5] = 1 << 22  # NOSKY: left out
    and_mask[0, 6] = 1 << 4   # MANYBADCOLUMNS: kept
    primary = fits.PrimaryHDU(flux)
    for name, value in [("TELESCOP", "SDSS 2.5-M"), ("PLATEID", 266), ("MJD", 51602),
                        ("NEXP", 3), ("COEFF0", 3.5798), ("COEFF1", 0.0001),
                        ("BUNIT", "1E-17 erg/cm^2/s/Ang")]:
        primary.header[name] = value
    return fits.HDUList([primary, fits.ImageHDU(ivar, name="IVAR"),
                         fits.ImageHDU(and_mask, name="ANDMASK")])


def harps_s1d():
    """ESO HARPS DRS 1-D spectrum (HARPS "s1d" product, as the ESO archive serves it): a float
    image in air angstrom whose CTYPE1 is the unit, 'Angstrom', and, in older files, a second
    CTYPE1 'PIXEL' card further down."""
    primary = fits.PrimaryHDU(known_flux())
    h = primary.header
    for name, value in [("TELESCOP", "ESO-3P6"), ("INSTRUME", "HARPS"), ("OBJECT", "KORVA-TEST"),
                        ("CRPIX1", 1.0), ("CRVAL1", 3781.19), ("CDELT1", 0.01),
                        ("CTYPE1", "Angstrom")]:
        h[name] = value
    h.append(("HIERARCH ESO DRS CAL TH FILE", "HARPS.2010-09-18T20:32:01.283_wave_A.fits"))
    h.append(fits.Card("CTYPE1", "PIXEL", "older files repeat the axis"), useblanks=False,
             bottom=True)
    return fits.HDUList([primary])


def mage_naxis1_late():
    """Magellan MagE 1-D log-linear spectrum as the MagE pipeline writes it: its NAXIS1 card
    stands near the end of the header, not right after NAXIS. Written by astropy, whose order is
    the standard's, and the card then moved."""
    primary = fits.PrimaryHDU(known_flux())
    h = primary.header
    for name, value in [("TELESCOP", "Clay_Mag_2"), ("INSTRUME", "MagE"), ("OBJECT", "KORVA-TEST"),
                        ("CDELT1", 0.0001), ("CRPIX1", 1), ("CTYPE1", "LINEAR"), ("DC-FLAG", 1),
                        ("CRVAL1", 3.6)]:
        h[name] = value
    return fits.HDUList([primary])


def apall_bands(header):
    """The third axis of apall's extras=yes output: its four bands, as apall names them."""
    header["CTYPE3"] = "LINEAR"
    header["BANDID1"] = "spectrum - background fit, weights variance, clean yes"
    header["BANDID2"] = "raw - background fit, weights none, clean no"
    header["BANDID3"] = "background - background fit"
    header["BANDID4"] = "sigma - background fit, weights variance, clean yes"


def iraf_equispec(data, name, dc_flag=0, crval=4000.0, step=0.5):
    """IRAF equispec format (the NOAO "IRAF/NOAO Spectral World Coordinate Systems" description):
    every image line a spectrum on the one linear (DC-FLAG 0) or log-linear (DC-FLAG 1) axis of
    CRVAL1, CD1_1 and CRPIX1."""
    primary = fits.PrimaryHDU(data)
    h = primary.header
    h["OBJECT"] = name
    h["CTYPE1"] = "LINEAR"
    h["CRVAL1"] = crval
    h["CRPIX1"] = 1.0
    h["CDELT1"] = step
    h["CD1_1"] = step
    h["DC-FLAG"] = dc_flag
    h["WCSDIM"] = data.ndim
    h["WAT0_001"] = "system=equispec"
    h["WAT1_001"] = "wtype=linear label=Wavelength units=angstroms"
    h["WAT2_001"] = "wtype=linear"
    for ap in range(1, (data.shape[-2] if data.ndim > 1 else 1) + 1):
        h[f"APNUM{ap}"] = f"{ap} {ap} {10.0 * ap} {10.0 * ap + 5}"
    if data.ndim == 3:
        apall_bands(h)
    return fits.HDUList([primary])


def iraf_equispec_1d():
    return iraf_equispec(known_flux(), "equispec one aperture", dc_flag=1, crval=3.6, step=0.0001)


def iraf_equispec_2d():
    data = np.stack([known_flux(), known_flux(offset=5.0), known_flux(offset=9.0)])
    return iraf_equispec(data, "equispec three apertures")


def iraf_equispec_apall():
    data = np.zeros((4, 2, PIXELS), dtype=np.float32)
    data[0, 0] = known_flux()
    data[0, 1] = known_flux(offset=3.0)
    data[1, 0] = known_flux(offset=7.0)
    data[2] = 0.2
    data[3] = 0.05
    return iraf_equispec(data, "equispec apall", dc_flag=1, crval=3.6, step=0.0001)


def lamost_table():
    """LAMOST DR8 and later low-resolution spectrum (LAMOST DR8 data model): an empty primary
    and a binary table of one row whose FLUX, IVAR, WAVELENGTH, ANDMASK and ORMASK cells are
    arrays, vacuum wavelengths."""
    flux = known_flux()
    ivar = np.full(PIXELS, 100.0, dtype=np.float32)
    ivar[3] = 0.0
    andmask = np.zeros(PIXELS, dtype=np.int32)
    andmask[7] = 4
    wave = (10 ** (3.5798 + 0.0001 * np.arange(PIXELS))).astype(np.float32)
    form = f"{PIXELS}E"
    table = fits.BinTableHDU.from_columns([
        fits.Column(name="FLUX", format=form, array=flux[None, :]),
        fits.Column(name="IVAR", format=form, array=ivar[None, :]),
        fits.Column(name="WAVELENGTH", format=form, array=wave[None, :]),
        fits.Column(name="ANDMASK", format=f"{PIXELS}J", array=andmask[None, :]),
        fits.Column(name="ORMASK", format=f"{PIXELS}J", array=andmask[None, :]),
    ], name="COADD")
    primary = fits.PrimaryHDU()
    for name, value in [("TELESCOP", "LAMOST"), ("DATA_V", "LAMOST LRS DR8"),
                        ("OBSID", 101001), ("VACUUM", True)]:
        primary.header[name] = value
    return fits.HDUList([primary, table])


def wat_cards(header, axis, text):
    """The IRAF WAT<axis>_nnn cards of `text`, split every 68 characters as IRAF writes them."""
    for k in range(0, len(text), 68):
        header[f"WAT{axis}_{k // 68 + 1:03d}"] = text[k:k + 68]


def multispec(data, specs, name):
    """IRAF multispec format (the NOAO "IRAF/NOAO Spectral World Coordinate Systems" and
    onedspec "specwcs" descriptions, as dispcor writes it): one spectrum per image line, the
    dispersion of line N in the WAT2 attribute specN."""
    primary = fits.PrimaryHDU(data)
    h = primary.header
    h["OBJECT"] = name
    h["CTYPE1"] = "MULTISPE"
    h["CTYPE2"] = "MULTISPE"
    h["CDELT1"] = 1.0
    h["CDELT2"] = 1.0
    h["CD1_1"] = 1.0
    h["CD2_2"] = 1.0
    h["LTM1_1"] = 1.0
    h["LTM2_2"] = 1.0
    h["WCSDIM"] = data.ndim
    h["WAT0_001"] = "system=multispec"
    h["WAT1_001"] = "wtype=multispec label=Wavelength units=angstroms"
    wat_cards(h, 2, "wtype=multispec " + " ".join(
        f'spec{n} = "{spec}"' for n, spec in enumerate(specs, start=1)))
    if data.ndim == 3:
        apall_bands(h)
    return fits.HDUList([primary])


def iraf_multispec_linear():
    data = np.stack([known_flux(), known_flux(offset=5.0), known_flux(offset=9.0)])
    return multispec(data, [f"{ap} {ap} 0 4000. 0.5 {PIXELS} 0. {10.0 * ap} {10.0 * ap + 5}"
                            for ap in (1, 2, 3)], "multispec linear")


def iraf_multispec_log():
    return multispec(known_flux()[None, :], [f"1 1 1 3.6 0.0001 {PIXELS} 0. 10.5 20.5"],
                     "multispec log-linear")


def iraf_multispec_chebyshev():
    # W = 5000 + 20 T1(n) + 0.5 T2(n), n mapping pixels 1..40 onto [-1, 1], redshift 0.001.
    return multispec(known_flux()[None, :],
                     [f"1 1 2 4980. 1. {PIXELS} 0.001 10.5 20.5 1. 0. 1 3 1. {PIXELS}. "
                      "5000. 20. 0.5"], "multispec Chebyshev")


def iraf_multispec_legendre():
    # W = 6000 + 30 P1(n) - 0.8 P2(n).
    return multispec(known_flux()[None, :],
                     [f"1 1 2 5970. 1.5 {PIXELS} 0. 10.5 20.5 1. 0. 2 3 1. {PIXELS}. "
                      "6000. 30. -0.8"], "multispec Legendre")


def iraf_multispec_spline():
    return multispec(known_flux()[None, :],
                     [f"1 1 2 5970. 1.5 {PIXELS} 0. 10.5 20.5 1. 0. 3 2 1. {PIXELS}. "
                      "6000. 6010. 6020. 6030."], "multispec cubic spline")


def iraf_apall():
    """The 3-D output of IRAF apall with extras=yes: bands 1 the optimal extraction, 2 the simple
    extraction, 3 the sky, 4 the noise, for each aperture (line)."""
    data = np.zeros((4, 2, PIXELS), dtype=np.float32)
    data[0, 0] = known_flux()
    data[0, 1] = known_flux(offset=3.0)
    data[1] = 7.0
    data[2] = 0.2
    data[3] = 0.05
    return multispec(data, [f"{ap} {ap} 0 4000. 0.5 {PIXELS} 0. 10. 15." for ap in (1, 2)],
                     "apall")


def eso_primary(instrument):
    primary = fits.PrimaryHDU()
    for name, value in [("ORIGIN", "ESO"), ("TELESCOP", "ESO-VLT-U2"), ("INSTRUME", instrument),
                        ("PRODCATG", "SCIENCE.SPECTRUM"), ("SPECSYS", "BARYCENT"),
                        ("FLUXCAL", "ABSOLUTE"), ("OBJECT", "KORVA-TEST")]:
        primary.header[name] = value
    return primary


def eso_uves():
    """ESO Phase 3 1-D spectrum of UVES (ESO "Phase 3 Data Release" standard, the UVES
    ADP products): a binary table of one row, WAVE in angstrom and the reduced and the
    flux-calibrated flux side by side."""
    wave = 4000.0 + 0.5 * np.arange(PIXELS)
    flux = known_flux()
    table = fits.BinTableHDU.from_columns([
        fits.Column(name="WAVE", format=f"{PIXELS}D", unit="Angstrom", array=wave[None, :]),
        fits.Column(name="FLUX_REDUCED", format=f"{PIXELS}E", unit="adu",
                    array=(flux * 900)[None, :]),
        fits.Column(name="ERR_REDUCED", format=f"{PIXELS}E", unit="adu",
                    array=np.full((1, PIXELS), 3.0)),
        fits.Column(name="FLUX", format=f"{PIXELS}E", unit="10**(-16)erg.cm**(-2).s**(-1).angstrom**(-1)",
                    array=flux[None, :]),
        fits.Column(name="ERR", format=f"{PIXELS}E", unit="10**(-16)erg.cm**(-2).s**(-1).angstrom**(-1)",
                    array=np.full((1, PIXELS), 0.01)),
    ], name="SPECTRUM")
    table.header["VOCLASS"] = "SPECTRUM V2.0"
    return fits.HDUList([eso_primary("UVES"), table])


def eso_xshooter():
    """ESO Phase 3 1-D spectrum of X-shooter (ESO "Phase 3 Data Release" standard): WAVE in nm,
    FLUX, ERR and QUAL (non-zero: a bad pixel)."""
    wave = 400.0 + 0.05 * np.arange(PIXELS)
    qual = np.zeros(PIXELS, dtype=np.int32)
    qual[[2, 11]] = [4, 16384]
    table = fits.BinTableHDU.from_columns([
        fits.Column(name="WAVE", format=f"{PIXELS}D", unit="nm", array=wave[None, :]),
        fits.Column(name="FLUX", format=f"{PIXELS}E", unit="erg cm**(-2) s**(-1) angstrom**(-1)",
                    array=known_flux()[None, :]),
        fits.Column(name="ERR", format=f"{PIXELS}E", unit="erg cm**(-2) s**(-1) angstrom**(-1)",
                    array=np.full((1, PIXELS), 0.01)),
        fits.Column(name="QUAL", format=f"{PIXELS}J", array=qual[None, :]),
    ], name="SPECTRUM")
    return fits.HDUList([eso_primary("XSHOOTER"), table])


def gzip_tiles_image():
    """A 1-D spectrum of 2000 integers as fpack writes it, tile-compressed (GZIP_1), which the
    reader refuses before CFITSIO decodes a tile: flux 100 + i // 4 at 4000 + 0.5 i."""
    data = (100 + np.arange(2000) // 4).astype(np.int16)
    image = fits.CompImageHDU(data, compression_type="GZIP_1")
    image.header["CRVAL1"] = 4000.0
    image.header["CDELT1"] = 0.5
    return fits.HDUList([fits.PrimaryHDU(), image])


MAKERS = {
    "compressed_gzip_tiles_image.fits": gzip_tiles_image,
    "archive_sdss_spspec.fit": sdss_spspec,
    "archive_lamost_dr5.fits": lamost_image,
    "archive_lamost_dr8_table.fits": lamost_table,
    "archive_iraf_multispec_linear.fits": iraf_multispec_linear,
    "archive_iraf_multispec_log.fits": iraf_multispec_log,
    "archive_iraf_multispec_chebyshev.fits": iraf_multispec_chebyshev,
    "archive_iraf_multispec_legendre.fits": iraf_multispec_legendre,
    "archive_iraf_multispec_spline.fits": iraf_multispec_spline,
    "archive_iraf_apall.fits": iraf_apall,
    "archive_eso_uves.fits": eso_uves,
    "archive_eso_xshooter.fits": eso_xshooter,
    "archive_lamost_dr1_pilot.fits": lamost_pilot_image,
    "archive_lamost_mrs.fits": lamost_mrs,
    "archive_sdss_dr8_coadd.fits": sdss_dr8_coadd,
    "archive_sdss_spspec_mask_bits.fit": sdss_spspec_mask_bits,
    "archive_sdss_spplate.fits": sdss_spplate,
    "archive_harps_s1d.fits": harps_s1d,
    "archive_mage_naxis1_late.fits": mage_naxis1_late,
    "archive_iraf_equispec_1d.fits": iraf_equispec_1d,
    "archive_iraf_equispec_2d.fits": iraf_equispec_2d,
    "archive_iraf_equispec_apall.fits": iraf_equispec_apall,
}

# Files whose bytes are changed after astropy writes them: the card moved out of its place.
MOVED_CARDS = {"archive_mage_naxis1_late.fits": "NAXIS1"}


def with_card_moved(content, keyword):
    """The FITS bytes with the primary header's `keyword` card moved to just before END."""
    cards = [content[i:i + 80] for i in range(0, 2880 * 1, 80)]
    name = keyword.ljust(8).encode() + b"="
    end = next(i for i, card in enumerate(cards) if card.startswith(b"END     "))
    moved = next(i for i, card in enumerate(cards) if card.startswith(name))
    card = cards.pop(moved)
    cards.insert(end - 1, card)
    return b"".join(cards) + content[2880:]


def compressed_image(kind):
    """A 1-D spectrum as a tile-compressed image (fpack's layout: a binary table that CFITSIO
    shows as an image), so that fuzzing reaches CFITSIO's reading of such headers."""
    def make():
        data = known_flux(64)
        if kind == "PLIO_1":
            data = (data * 100).astype(np.int16)
        if kind == "HCOMPRESS_1":  # of 2-D images only: an spSpec image of four rows
            data = np.stack([data, data - 1, np.full(64, 0.1, np.float32), np.zeros(64, np.float32)])
        image = fits.CompImageHDU(data, compression_type=kind)
        image.header["CRVAL1"] = 4000.0
        image.header["CDELT1"] = 0.5
        image.header["COEFF0"] = 3.6
        image.header["COEFF1"] = 0.0001
        return fits.HDUList([fits.PrimaryHDU(), image])
    return make


def ascii_table():
    """A spectrum as an ASCII table, read by CFITSIO's text conversions."""
    wave = 4000.0 + 0.5 * np.arange(PIXELS)
    table = fits.TableHDU.from_columns([
        fits.Column(name="WAVELENGTH", format="F9.2", unit="Angstrom", array=wave),
        fits.Column(name="FLUX", format="E12.5", array=known_flux()),
    ])
    return fits.HDUList([fits.PrimaryHDU(), table])


# Seeds for the fuzzer alone: layouts CFITSIO handles itself on the reader's behalf.
SEEDS = {
    "seed_rice_image.fits": compressed_image("RICE_1"),
    "seed_gzip_tiles_image.fits": compressed_image("GZIP_1"),
    "seed_hcompress_image.fits": compressed_image("HCOMPRESS_1"),
    "seed_plio_image.fits": compressed_image("PLIO_1"),
    "seed_ascii_table.fits": ascii_table,
}


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    fixtures, seeds = sys.argv[1:]
    for name, make in MAKERS.items():
        hdus = make()
        for directory in (fixtures, seeds):
            path = os.path.join(directory, name)
            hdus.writeto(path, overwrite=True, output_verify="exception")
            if name in MOVED_CARDS:
                with open(path, "rb") as f:
                    content = f.read()
                with open(path, "wb") as f:
                    f.write(with_card_moved(content, MOVED_CARDS[name]))
    for name, make in SEEDS.items():
        make().writeto(os.path.join(seeds, name), overwrite=True, output_verify="exception")


if __name__ == "__main__":
    main()
