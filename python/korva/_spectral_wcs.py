"""The coordinate model of a Spectrum1D's spectral axis, made the way specutils makes it for an axis
given as values (a gwcs lookup table from pixel to wavelength and back), but without its copies:
specutils builds a new model class and deep-copies the table on every call, which is most of the
time the Spectrum1D constructor takes. Imported only where astropy and specutils are."""
import numpy as np
from astropy import units as u
from astropy.modeling.models import Tabular1D
from gwcs import coordinate_frames as cf
from gwcs import WCS


class SpectralTable(Tabular1D):
    """Tabular1D that converts a wavelength, frequency or energy input to the table's unit; a
    class of the module, so that a spectrum using it pickles."""
    input_units_equivalencies = {"x0": u.spectral()}


def spectral_axis_wcs(axis):
    """A gwcs that maps pixel i to axis[i] and back (axis: a 1-D spectral Quantity), as
    specutils' own for an axis given as values: pixel_to_world in the axis's unit, world_to_pixel
    for a value in any spectral unit."""
    pixels = np.arange(len(axis))
    forward = SpectralTable(pixels, lookup_table=axis)
    # The inverse's table must ascend.
    if len(axis) == 0 or axis[-1] > axis[0]:
        forward.inverse = SpectralTable(axis, lookup_table=pixels)
    else:
        forward.inverse = SpectralTable(axis[::-1], lookup_table=pixels[::-1])
    # Given as (frame, transform) steps, gwcs takes the transform as it is instead of a copy.
    return WCS([(cf.CoordinateFrame(naxes=1, axes_type=("SPECTRAL",), axes_order=(0,)), forward),
                (cf.SpectralFrame(unit=axis.unit, axes_order=(0,)), None)])
